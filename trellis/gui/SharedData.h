#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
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
    synchronous one waits until the running re-render has its pixels, then renders. Every
    re-render decodes afresh into a set of its own and then replaces the ten members at once.
    The store's thread replaces them and then calls the callbacks while it holds the
    message-manager lock, so editors that read the members on the message thread never see a
    half-replaced set, and a callback's own juce::MessageManagerLock is granted at once. That
    wait for the message thread gives up when the store is destroyed meanwhile (its destructor
    stops the thread and waits for it), and the callbacks are then not called. A callback
    must still check that what it refers to (a window) exists.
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

    /** A brightness/contrast-adjusted copy of an image; the source is left untouched. */
    juce::Image adjustBrightnessContrast (const juce::Image& image, float brightness, float contrast) const;

    /** The same rule applied to an image's own pixels. The image must not share them. */
    static void adjustPixels (juce::Image& image, float brightness, float contrast);

    /** Limits a stored or requested value to -0.5 ... 0.5; a value that is not a number reads as 0. */
    static float clampAdjustment (float value) noexcept;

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

    static ImageSet decodeImageSet (float brightness, float contrast);
    void publish (ImageSet& images, std::uint64_t ticket);
    void renderSynchronously (float newBrightness, float newContrast);

    // The last request, as a record; what the thread serves is the pending request below.
    float brightness = 0.0f;
    float contrast = 0.0f;
    std::function<void()> onFinished;

    std::mutex requestLock;
    bool requestPending = false;
    float pendingBrightness = 0.0f;
    float pendingContrast = 0.0f;
    std::vector<std::function<void()>> pendingCallbacks;
    bool workerActive = false;
    std::uint64_t nextTicket = 0;

    std::mutex renderLock;  // one re-render's pixel work at a time
    std::mutex publishLock; // the replacement of the ten members
    std::uint64_t publishedTicket = 0;
    std::mutex startLock;

    std::atomic<int> numSetsDecoded { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
