#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** The editor's large images, decoded once per process and shared by every processor in it.

    The first getInstance in a process creates the store and decodes its ten images (side by
    side on worker threads); every later call shares it while any processor holds a reference,
    and the last reference frees it. The store also re-renders the images for a brightness and
    contrast: on its own thread when a completion callback is given, else at once on the
    calling thread.

    Requests are handed over under a lock and served one at a time, in order: a threaded
    request that arrives while a re-render runs waits its turn and gets its own callback; a
    synchronous one stops the running re-render from starting further images, waits for the
    images being decoded, then renders. Every re-render decodes afresh.

    The synchronous form decodes a whole set side by side and replaces the ten members at
    once. The threaded form decodes at most two images at a time, largest first: one at a
    time, the ten take about 530 ms on one core of the development machine, over the 500 ms
    that a window may wait for a re-render (bench/ImageStoreBench.cpp). It keeps what its decodes hold (the
    loaders' buffers included) within 85 % of an image set (trellis::DecodeBudget): an image
    starts only when its input buffers fit, and a decode that has read its input goes on only
    when its output fits too. Each finished image replaces its member (releasing the old one)
    while the store's thread holds the message-manager lock, so the memory peak stays below
    the held set plus one set. An editor that reads the members on the message thread
    meanwhile sees each one whole, old or new.
    The callbacks are then called while the store's thread still holds the message-manager
    lock, so a callback's own juce::MessageManagerLock is granted at once. Each wait for the
    message thread gives up when the store is destroyed meanwhile (its destructor stops the
    thread and waits for it), and the callbacks are then not called. A callback must still
    check that what it refers to (a window) exists.
*/
class SharedData : public juce::Thread
{
public:
    ~SharedData() override;

    /** The process's store; created and decoded by the first caller. Any thread. */
    static std::shared_ptr<SharedData> getInstance();

    /** Re-renders the ten images for a brightness and a contrast (fractions, 0 = unchanged;
        both are clamped to -0.5 ... 0.5, and a value that is not a number counts as 0).
        With a callback the store's thread does it and then calls the callback there; without
        one it is done on the calling thread before this returns. */
    void applyBrightnessContrast (float newBrightness, float newContrast, std::function<void()> onFinishedCallback);

    /** The store's thread: serves the queued threaded requests. */
    void run() override;

    /** Decodes the ten images afresh and replaces the members with them. */
    void loadImages();

    /** A brightness/contrast-adjusted copy of an image (trellis::BrightnessContrast); the
        source is left untouched. */
    juce::Image adjustBrightnessContrast (const juce::Image& image, float brightness, float contrast) const;

    static constexpr int numImages = 10;

    juce::Image backgroundImage;
    juce::Image mainKnobImage;
    juce::Image bipolarKnobImage;
    juce::Image speedKnobImage;
    juce::Image smallKnobImage;
    juce::Image sidechainOffImage;
    juce::Image sidechainOnImage;
    juce::Image startStopOffImage;
    juce::Image startStopOnImage;
    juce::Image gearsImage;

    /** Test hook: counts the decodes of full image sets this store has made. */
    int getNumImageSetsDecoded() const noexcept { return numSetsDecoded.load(); }

private:
    SharedData();

    using ImageSet = std::array<juce::Image, numImages>;
    struct ThreadedRender;

    static juce::Image loadImage (size_t index, std::function<void()> atInputEnd = nullptr);
    static juce::Image decodeImage (size_t index, float brightness, float contrast);
    static ImageSet decodeImageSet (float brightness, float contrast);
    juce::Image& member (size_t index) noexcept;
    void publish (ImageSet& images, std::uint64_t ticket);
    void renderSynchronously (float newBrightness, float newContrast);
    bool renderOneByOne (float newBrightness, float newContrast, std::uint64_t ticket,
                         const std::vector<std::function<void()>>& callbacks);
    void decodeForRender (ThreadedRender& render, bool publishEachItself);
    bool publishReady (ThreadedRender& render, const std::vector<std::function<void()>>* callbacks);

    // The last request, as a record; what the thread serves is the pending request below.
    float brightness = 0.0f;
    float contrast = 0.0f;
    std::function<void()> onFinished;

    // Requests and the scheduling of the threaded render's decodes.
    std::mutex requestLock;
    std::condition_variable requestChanged;
    bool requestPending = false;
    float pendingBrightness = 0.0f;
    float pendingContrast = 0.0f;
    std::vector<std::function<void()>> pendingCallbacks;
    bool workerActive = false;
    std::uint64_t nextTicket = 0;
    int synchronousRenders = 0;       // waiting or running
    std::uint64_t latestSynchronousTicket = 0;
    int threadedDecodes = 0;          // images being decoded for the thread right now
    bool stopping = false;

    std::mutex synchronousLock;       // one synchronous render's pixel work at a time
    std::mutex publishLock;           // the replacement of the members
    std::array<std::uint64_t, numImages> memberTickets {};
    std::mutex startLock;

    std::atomic<int> numSetsDecoded { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
