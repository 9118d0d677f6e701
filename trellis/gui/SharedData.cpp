#include "trellis/gui/SharedData.h"

#include "trellis/gui/BrightnessContrast.h"
#include "trellis/gui/DecodeBudget.h"

#include "trellis/audio/ProductIdentity.h"
#include "trellis/gui/ProductArtwork.h"

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
using EmbeddedImage = trellis::EmbeddedFile;

// The decode order, which is also the order of the members: the product's table.
const std::array<EmbeddedImage, SharedData::numImages>& embeddedImages()
{
    static_assert (trellis::ProductArtwork::numStoreImages == SharedData::numImages);
    return trellis::productArtwork().storeImages;
}

/** An embedded image's bytes that call a hook once, just before the read that reaches their
    end. The framework's decoders allocate their output only after they have read all of their
    input (the PNG loader converts its row buffer into the image after the last chunk, the JPEG
    loader copies the whole file before it starts the decoder), so the hook can hold a decode
    back until its output fits. */
class InputEndHook : public juce::MemoryInputStream
{
public:
    InputEndHook (const EmbeddedImage& source, std::function<void()> hook)
        : juce::MemoryInputStream (source.data, (size_t) source.size, false), atEnd (std::move (hook))
    {
    }

    int read (void* destination, int numBytes) override
    {
        if (atEnd != nullptr && getPosition() + numBytes >= (juce::int64) getDataSize())
            std::exchange (atEnd, nullptr)();

        return juce::MemoryInputStream::read (destination, numBytes);
    }

private:
    std::function<void()> atEnd;
};

/** The process-wide holder: a spin lock and a weak reference, so it never keeps the store alive. */
struct StoreHolder
{
    std::atomic<int> spinLock { 0 };
    std::weak_ptr<SharedData> store;

    void lock() noexcept
    {
        for (int attempt = 0; attempt <= 20; ++attempt)
            if (tryLock())
                return;

        while (! tryLock())
            std::this_thread::yield();
    }

    bool tryLock() noexcept
    {
        int expected = 0;
        return spinLock.compare_exchange_strong (expected, 1, std::memory_order_acquire);
    }

    void unlock() noexcept { spinLock.store (0, std::memory_order_release); }
};

StoreHolder& storeHolder()
{
    static StoreHolder holder;
    return holder;
}
} // namespace

//==============================================================================
/** One threaded re-render: its values, what its decodes cost and hold, and what waits to be
    published. Guarded by the store's request lock. */
struct SharedData::ThreadedRender
{
    struct Finished
    {
        size_t index;
        juce::Image image;
        size_t bytes;
    };

    ThreadedRender (float b, float c, std::uint64_t t, trellis::DecodeBudget decodeBudget)
        : brightness (b), contrast (c), ticket (t), budget (std::move (decodeBudget))
    {
    }

    const float brightness;
    const float contrast;
    const std::uint64_t ticket;
    trellis::DecodeBudget budget;
    int decodeLoops = 0;
    bool abandoned = false;
    std::vector<Finished> finished;
};

SharedData::SharedData()
    : juce::Thread (juce::String (trellis::productIdentity().name) + "GraphicUpdate")
{
}

SharedData::~SharedData()
{
    // A running re-render finishes the images it is decoding; what is left, its publication
    // and its callbacks are dropped.
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        stopping = true;
    }

    requestChanged.notify_all();
    stopThread (-1);
}

std::shared_ptr<SharedData> SharedData::getInstance()
{
    auto& holder = storeHolder();
    holder.lock();

    auto store = holder.store.lock();

    if (store == nullptr)
    {
        store = std::shared_ptr<SharedData> (new SharedData());
        store->loadImages();
        holder.store = store;
    }

    holder.unlock();
    return store;
}

//==============================================================================
juce::Image& SharedData::member (size_t index) noexcept
{
    switch (index)
    {
        case 0:  return backgroundImage;
        case 1:  return mainKnobImage;
        case 2:  return bipolarKnobImage;
        case 3:  return speedKnobImage;
        case 4:  return smallKnobImage;
        case 5:  return sidechainOnImage;
        case 6:  return sidechainOffImage;
        case 7:  return startStopOnImage;
        case 8:  return startStopOffImage;
        default: return gearsImage;
    }
}

juce::Image SharedData::loadImage (size_t index, std::function<void()> atInputEnd)
{
    const auto& source = embeddedImages()[index];

    if (atInputEnd == nullptr)
        return juce::ImageFileFormat::loadFrom (source.data, (size_t) source.size);

    InputEndHook input (source, std::move (atInputEnd));
    return juce::ImageFileFormat::loadFrom (input);
}

juce::Image SharedData::decodeImage (size_t index, float brightness, float contrast)
{
    auto image = loadImage (index);

    // A fresh decode shares its pixels with nobody, so it can be adjusted where it is.
    const trellis::BrightnessContrast rule (brightness, contrast);

    if (! rule.isIdentity())
        rule.applyInPlace (image);

    return image;
}

SharedData::ImageSet SharedData::decodeImageSet (float brightness, float contrast)
{
    ImageSet images;

    // Each worker decodes its images in turn. The gears strip and the two large knob strips
    // take most of the time, so each has a worker of its own; the calling thread takes the gears.
    using Work = std::vector<size_t>;
    const std::vector<Work> plan { { 9 }, { 1 }, { 2 }, { 4 }, { 3 }, { 0, 5, 6, 7, 8 } };

    auto decodeAll = [&images, brightness, contrast] (const Work& work)
    {
        for (auto index : work)
            images[index] = decodeImage (index, brightness, contrast);
    };

    std::vector<std::thread> workers;
    workers.reserve (plan.size());

    for (size_t i = 1; i < plan.size(); ++i)
    {
        try
        {
            workers.emplace_back (decodeAll, plan[i]);
        }
        catch (const std::system_error&)
        {
            decodeAll (plan[i]);
        }
    }

    decodeAll (plan.front());

    for (auto& worker : workers)
        worker.join();

    return images;
}

void SharedData::publish (ImageSet& images, std::uint64_t ticket)
{
    const std::lock_guard<std::mutex> lock (publishLock);

    // A newer image may have been published while this one was made.
    for (size_t i = 0; i < numImages; ++i)
    {
        if (ticket >= memberTickets[i])
        {
            memberTickets[i] = ticket;
            member (i) = std::move (images[i]);
        }
    }
}

void SharedData::loadImages()
{
    std::uint64_t ticket = 0;

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        ticket = ++nextTicket;
    }

    auto images = decodeImageSet (0.0f, 0.0f);
    ++numSetsDecoded;
    publish (images, ticket);
}

//==============================================================================
void SharedData::applyBrightnessContrast (float newBrightness, float newContrast, std::function<void()> onFinishedCallback)
{
    newBrightness = trellis::BrightnessContrast::clamp (newBrightness);
    newContrast = trellis::BrightnessContrast::clamp (newContrast);

    if (! onFinishedCallback)
    {
        renderSynchronously (newBrightness, newContrast);
        return;
    }

    auto mustStart = false;

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        brightness = newBrightness;
        contrast = newContrast;
        onFinished = onFinishedCallback;

        requestPending = true;
        pendingBrightness = newBrightness;
        pendingContrast = newContrast;
        pendingCallbacks.push_back (std::move (onFinishedCallback));

        mustStart = ! workerActive;
        workerActive = true;
    }

    if (mustStart)
    {
        // The thread may still be on its way out of an earlier run.
        const std::lock_guard<std::mutex> lock (startLock);
        waitForThreadToExit (-1);
        startThread (juce::Thread::Priority::normal);
    }
}

void SharedData::renderSynchronously (float newBrightness, float newContrast)
{
    std::uint64_t ticket = 0;

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        brightness = newBrightness;
        contrast = newContrast;
        onFinished = nullptr;
        ticket = ++nextTicket;

        // A threaded render under way starts no further image: this set replaces its work.
        latestSynchronousTicket = ticket;
        ++synchronousRenders;

        // A threaded request still waiting behind this one renders the newest values too.
        if (requestPending)
        {
            pendingBrightness = newBrightness;
            pendingContrast = newContrast;
        }
    }

    requestChanged.notify_all();

    {
        const std::lock_guard<std::mutex> render (synchronousLock);

        {
            // The images that the thread is decoding finish first; that never waits for the
            // message thread, so this may run on it.
            std::unique_lock<std::mutex> lock (requestLock);
            requestChanged.wait (lock, [this] { return threadedDecodes == 0; });
        }

        auto images = decodeImageSet (newBrightness, newContrast);
        ++numSetsDecoded;
        publish (images, ticket);
    }

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        --synchronousRenders;
    }

    requestChanged.notify_all();
}

void SharedData::run()
{
    while (! threadShouldExit())
    {
        float requestBrightness = 0.0f;
        float requestContrast = 0.0f;
        std::vector<std::function<void()>> callbacks;
        std::uint64_t ticket = 0;

        {
            const std::lock_guard<std::mutex> lock (requestLock);

            if (! requestPending)
            {
                workerActive = false;
                return;
            }

            requestPending = false;
            requestBrightness = pendingBrightness;
            requestContrast = pendingContrast;
            callbacks.swap (pendingCallbacks);
            ticket = ++nextTicket;
        }

        if (! renderOneByOne (requestBrightness, requestContrast, ticket, callbacks))
        {
            const std::lock_guard<std::mutex> lock (requestLock);
            workerActive = false;
            return; // asked to stop
        }
    }
}

//==============================================================================
bool SharedData::renderOneByOne (float newBrightness, float newContrast, std::uint64_t ticket,
                                 const std::vector<std::function<void()>>& callbacks)
{
    std::vector<trellis::DecodeBudget::Cost> costs;
    size_t heldBytes = 0;

    {
        // The held images tell the sizes of the new ones: they come from the same data.
        const std::lock_guard<std::mutex> lock (publishLock);

        for (size_t i = 0; i < numImages; ++i)
        {
            const auto& held = member (i);
            const auto& source = embeddedImages()[i];

            heldBytes += trellis::DecodeBudget::bytesOf (held);
            costs.push_back (trellis::DecodeBudget::costOf (source.data, (size_t) source.size, held));
        }
    }

    ThreadedRender render (newBrightness, newContrast, ticket, trellis::DecodeBudget (std::move (costs), heldBytes));

    // Two decodes at a time. The gears strip runs beside the small images; the two large knob
    // strips read their input side by side, and the second converts once the first is done.
    constexpr int numDecodeThreads = 2;
    std::vector<std::thread> decoders;

    for (int i = 0; i < numDecodeThreads; ++i)
    {
        {
            const std::lock_guard<std::mutex> lock (requestLock);
            ++render.decodeLoops;
        }

        try
        {
            decoders.emplace_back ([this, &render] { decodeForRender (render, false); });
        }
        catch (const std::system_error&)
        {
            const std::lock_guard<std::mutex> lock (requestLock);
            --render.decodeLoops;
        }
    }

    auto published = true;

    if (decoders.empty())
    {
        {
            const std::lock_guard<std::mutex> lock (requestLock);
            ++render.decodeLoops;
        }

        decodeForRender (render, true); // publishes each image itself
    }
    else
    {
        std::unique_lock<std::mutex> lock (requestLock);

        for (;;)
        {
            requestChanged.wait (lock, [&] { return stopping || render.abandoned || render.decodeLoops == 0
                                                   || ! render.finished.empty(); });

            if (stopping || render.abandoned || render.decodeLoops == 0)
                break;

            lock.unlock();
            published = publishReady (render, nullptr);
            lock.lock();

            if (! published)
            {
                render.abandoned = true;
                requestChanged.notify_all();
                break;
            }
        }
    }

    for (auto& decoder : decoders)
        decoder.join();

    auto decodedAll = false;

    {
        std::unique_lock<std::mutex> lock (requestLock);

        if (stopping || render.abandoned || ! published)
            return false;

        decodedAll = render.budget.allStarted();

        // A synchronous render took over: the callbacks wait for its set.
        requestChanged.wait (lock, [this] { return stopping || synchronousRenders == 0; });

        if (stopping)
            return false;
    }

    if (decodedAll)
        ++numSetsDecoded;

    // The last images and the callbacks, under one hold of the message thread.
    return publishReady (render, &callbacks);
}

void SharedData::decodeForRender (ThreadedRender& render, bool publishEachItself)
{
    std::unique_lock<std::mutex> lock (requestLock);

    for (;;)
    {
        std::optional<size_t> next;

        requestChanged.wait (lock, [&]
        {
            next.reset(); // another decode loop may have taken one meanwhile

            if (stopping || render.abandoned || render.budget.allStarted() || latestSynchronousTicket > render.ticket)
                return true;

            if (synchronousRenders > 0)
                return false;

            next = render.budget.nextToStart();
            return next.has_value();
        });

        if (! next.has_value())
            break;

        const auto index = *next;
        render.budget.start (index);
        ++threadedDecodes;
        lock.unlock();

        // Once its input is read, the decode goes on when its output fits too. The budget kept
        // room for the largest of those, so one of the decodes waiting here always can.
        auto image = loadImage (index, [this, &render, index]
        {
            std::unique_lock<std::mutex> gateLock (requestLock);
            requestChanged.wait (gateLock, [&]
            {
                return stopping || render.abandoned || synchronousRenders > 0 || render.budget.outputFits (index);
            });

            render.budget.startOutput (index);
        });

        const auto bytes = trellis::DecodeBudget::bytesOf (image);

        {
            // The loader has released its buffers: only the image is left to adjust.
            const std::lock_guard<std::mutex> loaded (requestLock);
            render.budget.loaded (index, bytes);
        }

        requestChanged.notify_all();

        if (const trellis::BrightnessContrast rule (render.brightness, render.contrast); ! rule.isIdentity())
            rule.applyInPlace (image);

        lock.lock();
        --threadedDecodes;
        render.finished.push_back ({ index, std::move (image), bytes });
        requestChanged.notify_all();

        if (publishEachItself)
        {
            lock.unlock();
            const auto published = publishReady (render, nullptr);
            lock.lock();

            if (! published)
            {
                render.abandoned = true;
                break;
            }
        }
    }

    --render.decodeLoops;
    requestChanged.notify_all();
}

bool SharedData::publishReady (ThreadedRender& render, const std::vector<std::function<void()>>* callbacks)
{
    std::vector<ThreadedRender::Finished> batch;

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        batch.swap (render.finished);
    }

    if (batch.empty() && callbacks == nullptr)
        return true;

    // Editors read the members on the message thread: each one is replaced while this thread
    // holds it. The wait gives up when the store is being destroyed, so a destructor on the
    // message thread never waits for a thread that waits for it.
    std::unique_ptr<juce::MessageManagerLock> messageThreadLock;

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        messageThreadLock = std::make_unique<juce::MessageManagerLock> (this);

        if (! messageThreadLock->lockWasGained())
            return false;
    }

    size_t released = 0;

    {
        const std::lock_guard<std::mutex> lock (publishLock);

        for (auto& done : batch)
        {
            // A synchronous render's newer image stays.
            if (render.ticket >= memberTickets[done.index])
            {
                memberTickets[done.index] = render.ticket;
                std::swap (member (done.index), done.image); // the batch now holds the old image
            }

            released += done.bytes;
        }
    }

    auto allCalled = true;

    if (callbacks != nullptr)
    {
        for (auto& callback : *callbacks)
        {
            if (threadShouldExit())
            {
                allCalled = false;
                break;
            }

            if (callback)
                callback();
        }
    }

    // The old images are released once the message thread goes on.
    messageThreadLock.reset();
    batch.clear();

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        render.budget.released (released);
    }

    requestChanged.notify_all();
    return allCalled;
}
//==============================================================================
juce::Image SharedData::adjustBrightnessContrast (const juce::Image& image, float newBrightness, float newContrast) const
{
    return trellis::BrightnessContrast (newBrightness, newContrast).applyToCopy (image);
}
