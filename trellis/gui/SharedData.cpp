#include "trellis/gui/SharedData.h"

#include <PlinthVantaArtwork.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
struct EmbeddedImage
{
    const char* data;
    int size;
};

// The decode order, which is also the order of the members.
const std::array<EmbeddedImage, SharedData::numImages>& embeddedImages()
{
    static const std::array<EmbeddedImage, SharedData::numImages> images { {
        { PlinthVantaArtwork::background_png, PlinthVantaArtwork::background_pngSize },
        { PlinthVantaArtwork::main_knob_png, PlinthVantaArtwork::main_knob_pngSize },
        { PlinthVantaArtwork::knob_bipolar_png, PlinthVantaArtwork::knob_bipolar_pngSize },
        { PlinthVantaArtwork::speed_knob_png, PlinthVantaArtwork::speed_knob_pngSize },
        { PlinthVantaArtwork::small_knob1_png, PlinthVantaArtwork::small_knob1_pngSize },
        { PlinthVantaArtwork::sidechain_on_png, PlinthVantaArtwork::sidechain_on_pngSize },
        { PlinthVantaArtwork::sidechain_off_png, PlinthVantaArtwork::sidechain_off_pngSize },
        { PlinthVantaArtwork::stop_png, PlinthVantaArtwork::stop_pngSize },
        { PlinthVantaArtwork::start_png, PlinthVantaArtwork::start_pngSize },
        { PlinthVantaArtwork::gears_jpg, PlinthVantaArtwork::gears_jpgSize },
    } };
    return images;
}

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

/** The output byte of one channel value: the contrast factor about 128, the brightness
    offset, cut to 0 ... 255 and truncated. */
std::array<juce::uint8, 256> makeChannelTable (float brightness, float contrast)
{
    const auto factor = ((100.0f * contrast + 255.0f) * 259.0f) / ((259.0f - 100.0f * contrast) * 255.0f);
    const auto offset = 128.0f * brightness;

    std::array<juce::uint8, 256> table {};

    for (int v = 0; v < 256; ++v)
    {
        auto result = ((float) v - 128.0f) * factor + 128.0f + offset;

        if (! (result > 0.0f))
            result = 0.0f;

        table[(size_t) v] = (juce::uint8) (int) std::min (result, 255.0f);
    }

    return table;
}
} // namespace

//==============================================================================
SharedData::SharedData()
    : juce::Thread ("Plinth Vanta" + juce::String ("GraphicUpdate"))
{
}

SharedData::~SharedData()
{
    // A running re-render finishes its pixels; its publication and callbacks are dropped.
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

float SharedData::clampAdjustment (float value) noexcept
{
    if (std::isnan (value))
        return 0.0f;

    return juce::jlimit (-0.5f, 0.5f, value);
}

//==============================================================================
SharedData::ImageSet SharedData::decodeImageSet (float brightness, float contrast)
{
    const auto adjust = brightness != 0.0f || contrast != 0.0f;
    ImageSet images;

    auto decode = [&images, brightness, contrast, adjust] (size_t index)
    {
        const auto& source = embeddedImages()[index];
        auto image = juce::ImageFileFormat::loadFrom (source.data, (size_t) source.size);

        // A fresh decode shares its pixels with nobody, so it can be adjusted where it is.
        if (adjust)
            adjustPixels (image, brightness, contrast);

        images[index] = std::move (image);
    };

    // Each worker decodes its images in turn. The gears strip and the two large knob strips
    // take most of the time, so each has a worker of its own; the calling thread takes the gears.
    using Work = std::vector<size_t>;
    const std::vector<Work> plan { { 9 }, { 1 }, { 2 }, { 4 }, { 3 }, { 0, 5, 6, 7, 8 } };

    auto decodeAll = [&decode] (const Work& work)
    {
        for (auto index : work)
            decode (index);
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

    // A newer set may have been published while this one waited for the message thread.
    if (ticket < publishedTicket)
        return;

    publishedTicket = ticket;

    backgroundImage = std::move (images[0]);
    mainKnobImage = std::move (images[1]);
    bipolarKnobImage = std::move (images[2]);
    speedKnobImage = std::move (images[3]);
    smallKnobImage = std::move (images[4]);
    sidechainOnImage = std::move (images[5]);
    sidechainOffImage = std::move (images[6]);
    startStopOnImage = std::move (images[7]);
    startStopOffImage = std::move (images[8]);
    gearsImage = std::move (images[9]);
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
    newBrightness = clampAdjustment (newBrightness);
    newContrast = clampAdjustment (newContrast);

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
    const std::lock_guard<std::mutex> render (renderLock);
    std::uint64_t ticket = 0;

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        brightness = newBrightness;
        contrast = newContrast;
        onFinished = nullptr;
        ticket = ++nextTicket;

        // A threaded request still waiting behind this one renders the newest values too.
        if (requestPending)
        {
            pendingBrightness = newBrightness;
            pendingContrast = newContrast;
        }
    }

    auto images = decodeImageSet (newBrightness, newContrast);
    ++numSetsDecoded;
    publish (images, ticket);
}

void SharedData::run()
{
    while (! threadShouldExit())
    {
        float requestBrightness = 0.0f;
        float requestContrast = 0.0f;
        std::vector<std::function<void()>> callbacks;
        std::uint64_t ticket = 0;
        ImageSet images;

        {
            const std::lock_guard<std::mutex> render (renderLock);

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

            images = decodeImageSet (requestBrightness, requestContrast);
            ++numSetsDecoded;
        }

        // The new set is published and the callbacks run while this thread holds the
        // message thread, so that no editor reads the members meanwhile. A callback's own
        // message-manager lock is then granted at once, and the wait for the lock gives up
        // when the store is being destroyed: the destructor, on the message thread, cannot
        // end up waiting for a thread that waits for it.
        std::unique_ptr<juce::MessageManagerLock> messageThreadLock;

        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        {
            messageThreadLock = std::make_unique<juce::MessageManagerLock> (this);

            if (! messageThreadLock->lockWasGained())
                return; // asked to stop
        }

        publish (images, ticket);
        images = {};

        for (auto& callback : callbacks)
        {
            if (threadShouldExit())
                return;

            if (callback)
                callback();
        }
    }
}

//==============================================================================
juce::Image SharedData::adjustBrightnessContrast (const juce::Image& image, float newBrightness, float newContrast) const
{
    if (! image.isValid())
        return {};

    auto copy = image.createCopy();
    adjustPixels (copy, newBrightness, newContrast);
    return copy;
}

void SharedData::adjustPixels (juce::Image& image, float newBrightness, float newContrast)
{
    if (! image.isValid())
        return;

    // Each channel's result depends on its unpremultiplied value alone, so one table of
    // 256 entries, computed with the rule's own arithmetic, gives exactly the rule's bytes.
    const auto table = makeChannelTable (clampAdjustment (newBrightness), clampAdjustment (newContrast));
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* line = pixels.getLinePointer (y);

        if (pixels.pixelFormat == juce::Image::ARGB)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                auto& pixel = *reinterpret_cast<juce::PixelARGB*> (line + x * pixels.pixelStride);
                const auto alpha = pixel.getAlpha();

                if (alpha == 0)
                {
                    pixel.setARGB (0, 0, 0, 0);
                }
                else if (alpha == 0xff)
                {
                    pixel.setARGB (0xff, table[pixel.getRed()], table[pixel.getGreen()], table[pixel.getBlue()]);
                }
                else
                {
                    auto plain = pixel.getUnpremultiplied();
                    plain.setARGB (alpha, table[plain.getRed()], table[plain.getGreen()], table[plain.getBlue()]);
                    plain.premultiply();
                    pixel = plain;
                }
            }
        }
        else if (pixels.pixelFormat == juce::Image::RGB)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                auto& pixel = *reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride);
                pixel.setARGB (0xff, table[pixel.getRed()], table[pixel.getGreen()], table[pixel.getBlue()]);
            }
        }
        else
        {
            // Single-channel images carry alpha only, which the adjustment keeps.
            return;
        }
    }
}
