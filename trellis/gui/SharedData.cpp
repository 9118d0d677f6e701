#include "trellis/gui/SharedData.h"

#include <PlinthVantaArtwork.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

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
/** One threaded re-render: what is left to decode, what it costs and what waits to be
    published. Guarded by the store's request lock. */
struct SharedData::ThreadedRender
{
    struct Finished
    {
        size_t index;
        juce::Image image;
        size_t bytes;
    };

    float brightness = 0.0f;
    float contrast = 0.0f;
    std::uint64_t ticket = 0;

    // What each decode holds while it reads its input, and what it adds once it has read it.
    std::array<size_t, numImages> readingCost {};
    std::array<size_t, numImages> outputCost {};
    size_t budget = 0;                     // what may be in flight beside the held set
    std::vector<size_t> remaining;         // largest first
    size_t inFlight = 0;                   // held by running decodes and unpublished images
    std::array<bool, numImages> readingInput {}; // started, and their output not yet let through
    int decodeLoops = 0;
    bool abandoned = false;
    std::vector<Finished> finished;
};

SharedData::SharedData()
    : juce::Thread ("Plinth Vanta" + juce::String ("GraphicUpdate"))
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

float SharedData::clampAdjustment (float value) noexcept
{
    if (std::isnan (value))
        return 0.0f;

    return juce::jlimit (-0.5f, 0.5f, value);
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
    if (brightness != 0.0f || contrast != 0.0f)
        adjustPixels (image, brightness, contrast);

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
namespace
{
size_t bytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return (size_t) data.lineStride * (size_t) data.height;
}

/** The coefficient arrays that a progressive JPEG decoder keeps for the whole image until its
    output pass: 64 two-byte coefficients per block of every component. 0 for a sequential one. */
size_t progressiveJpegCoefficientBytes (const juce::uint8* data, size_t size)
{
    size_t position = 2;

    while (position + 4 <= size && data[position] == 0xff)
    {
        const auto marker = data[position + 1];
        const auto length = (size_t) ((data[position + 2] << 8) | data[position + 3]);
        const auto isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

        if (isFrame)
        {
            const auto isProgressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            const auto count = position + 10 <= size ? (size_t) data[position + 9] : 0;

            if (! isProgressive || count == 0 || position + 10 + 3 * count > size)
                return 0;

            const auto height = (size_t) ((data[position + 5] << 8) | data[position + 6]);
            const auto width = (size_t) ((data[position + 7] << 8) | data[position + 8]);
            size_t maxH = 1, maxV = 1;

            for (size_t c = 0; c < count; ++c)
            {
                const auto sampling = data[position + 11 + 3 * c];
                maxH = std::max (maxH, (size_t) (sampling >> 4));
                maxV = std::max (maxV, (size_t) (sampling & 0x0f));
            }

            size_t bytes = 0;

            for (size_t c = 0; c < count; ++c)
            {
                const auto sampling = data[position + 11 + 3 * c];
                const auto h = std::max ((size_t) 1, (size_t) (sampling >> 4));
                const auto v = std::max ((size_t) 1, (size_t) (sampling & 0x0f));
                const auto blocksWide = (width * h + 8 * maxH - 1) / (8 * maxH);
                const auto blocksHigh = (height * v + 8 * maxV - 1) / (8 * maxV);
                bytes += ((blocksWide + h - 1) / h * h) * ((blocksHigh + v - 1) / v * v) * 128;
            }

            return bytes;
        }

        if (marker == 0xda)
            return 0;

        position += 2 + length;
    }

    return 0;
}

bool isJpeg (const juce::uint8* data, size_t size)
{
    return size >= 2 && data[0] == 0xff && data[1] == 0xd8;
}

/** What decoding an embedded image holds while it reads its input: the framework's PNG loader
    decodes the rows into a buffer of four bytes a pixel, its JPEG loader copies the file. */
size_t readingBytes (const juce::uint8* data, size_t size, const juce::Image& decoded)
{
    if (isJpeg (data, size))
        return size;

    const auto height = (size_t) decoded.getHeight();
    return (size_t) decoded.getWidth() * height * 4 + height * sizeof (void*);
}

/** What it adds once the input is read: the image, and for a progressive JPEG the coefficients
    that the decoder keeps until its output pass ends. */
size_t outputBytes (const juce::uint8* data, size_t size, const juce::Image& decoded)
{
    return bytesOf (decoded) + (isJpeg (data, size) ? progressiveJpegCoefficientBytes (data, size) : 0);
}
} // namespace

bool SharedData::renderOneByOne (float newBrightness, float newContrast, std::uint64_t ticket,
                                 const std::vector<std::function<void()>>& callbacks)
{
    ThreadedRender render;
    render.brightness = newBrightness;
    render.contrast = newContrast;
    render.ticket = ticket;

    {
        // The held images tell the sizes of the new ones: they come from the same data.
        const std::lock_guard<std::mutex> lock (publishLock);

        for (size_t i = 0; i < numImages; ++i)
        {
            const auto& held = member (i);
            const auto* data = reinterpret_cast<const juce::uint8*> (embeddedImages()[i].data);
            const auto size = (size_t) embeddedImages()[i].size;

            render.budget += bytesOf (held);
            render.readingCost[i] = readingBytes (data, size, held);
            render.outputCost[i] = outputBytes (data, size, held);
            render.remaining.push_back (i);
        }
    }

    // The decodes hold at most 85 % of a set beside the held one, so the peak stays below two
    // sets with room for what the allocator keeps of its own.
    render.budget = render.budget / 20 * 17;

    std::stable_sort (render.remaining.begin(), render.remaining.end(), [&render] (size_t a, size_t b)
    {
        return render.readingCost[a] + render.outputCost[a] > render.readingCost[b] + render.outputCost[b];
    });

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

        decodedAll = render.remaining.empty();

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
        auto next = render.remaining.end();

        requestChanged.wait (lock, [&]
        {
            next = render.remaining.end(); // another decode loop may have taken one meanwhile

            if (stopping || render.abandoned || render.remaining.empty() || latestSynchronousTicket > render.ticket)
                return true;

            if (synchronousRenders > 0)
                return false;

            // The largest image whose input fits beside what is in flight while keeping room
            // for the largest output still to come of those reading theirs; its own output
            // waits for room at the end of its input. One always may run.
            size_t largestOutputToCome = 0;

            for (size_t i = 0; i < numImages; ++i)
                if (render.readingInput[i])
                    largestOutputToCome = std::max (largestOutputToCome, render.outputCost[i]);

            next = std::find_if (render.remaining.begin(), render.remaining.end(), [&] (size_t index)
            {
                return render.inFlight == 0
                    || (render.inFlight + render.readingCost[index] + largestOutputToCome <= render.budget
                        && render.readingCost[index] + render.outputCost[index] <= render.budget);
            });

            return next != render.remaining.end();
        });

        if (next == render.remaining.end())
            break;

        const auto index = *next;
        render.remaining.erase (next);
        auto reserved = render.readingCost[index];
        render.inFlight += reserved;
        render.readingInput[index] = true;
        ++threadedDecodes;
        lock.unlock();

        // Once its input is read, the decode goes on when its output fits too, or when nothing
        // else is in flight. Admission kept room for the largest, so one of those waiting always can.
        auto image = loadImage (index, [this, &render, &reserved, index]
        {
            std::unique_lock<std::mutex> gateLock (requestLock);
            requestChanged.wait (gateLock, [&]
            {
                return stopping || render.abandoned || synchronousRenders > 0 || render.inFlight == reserved
                    || render.inFlight + render.outputCost[index] <= render.budget;
            });

            render.inFlight += render.outputCost[index];
            reserved += render.outputCost[index];
            render.readingInput[index] = false;
        });

        const auto bytes = bytesOf (image);

        {
            // The loader has released its buffers: only the image is left to adjust.
            const std::lock_guard<std::mutex> loaded (requestLock);
            render.inFlight = render.inFlight + bytes - reserved;
            render.readingInput[index] = false; // also when the input end was never reached
        }

        requestChanged.notify_all();

        if (render.brightness != 0.0f || render.contrast != 0.0f)
            adjustPixels (image, render.brightness, render.contrast);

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
        render.inFlight -= std::min (released, render.inFlight);
    }

    requestChanged.notify_all();
    return allCalled;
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

    if (pixels.pixelFormat == juce::Image::RGB)
    {
        for (int y = 0; y < pixels.height; ++y)
        {
            auto* line = pixels.getLinePointer (y);

            if (pixels.pixelStride == 3)
            {
                // Opaque, with nothing but colour bytes in a row: each goes through the table.
                for (auto* byte = line, * end = line + 3 * pixels.width; byte != end; ++byte)
                    *byte = table[*byte];
            }
            else
            {
                for (int x = 0; x < pixels.width; ++x)
                {
                    auto& pixel = *reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride);
                    pixel.setARGB (0xff, table[pixel.getRed()], table[pixel.getGreen()], table[pixel.getBlue()]);
                }
            }
        }

        return;
    }

    // Single-channel images carry alpha only, which the adjustment keeps.
    if (pixels.pixelFormat != juce::Image::ARGB)
        return;

    constexpr auto a = juce::PixelARGB::indexA;
    constexpr auto r = juce::PixelARGB::indexR;
    constexpr auto g = juce::PixelARGB::indexG;
    constexpr auto b = juce::PixelARGB::indexB;

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* byte = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width; ++x, byte += pixels.pixelStride)
        {
            const auto alpha = byte[a];

            if (alpha == 0xff)
            {
                // Opaque: premultiplied and plain values are the same.
                byte[r] = table[byte[r]];
                byte[g] = table[byte[g]];
                byte[b] = table[byte[b]];
            }
            else if (alpha == 0)
            {
                byte[r] = byte[g] = byte[b] = 0;
            }
            else
            {
                auto& pixel = *reinterpret_cast<juce::PixelARGB*> (byte);
                auto plain = pixel.getUnpremultiplied();
                plain.setARGB (alpha, table[plain.getRed()], table[plain.getGreen()], table[plain.getBlue()]);
                plain.premultiply();
                pixel = plain;
            }
        }
    }
}
