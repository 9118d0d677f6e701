#include "trellis/gui/SharedData.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** The rule pixel by pixel, through the framework's colour getter and setter. */
juce::Image adjustedPixelByPixel (const juce::Image& source, float brightness, float contrast)
{
    auto copy = source.createCopy();
    const auto factor = ((100.0f * contrast + 255.0f) * 259.0f) / ((259.0f - 100.0f * contrast) * 255.0f);
    const auto offset = 128.0f * brightness;

    const auto channel = [&] (juce::uint8 v)
    {
        auto result = ((float) v - 128.0f) * factor + 128.0f + offset;

        if (! (result > 0.0f))
            result = 0.0f;

        return (juce::uint8) (int) std::min (result, 255.0f);
    };

    for (int y = 0; y < copy.getHeight(); ++y)
    {
        for (int x = 0; x < copy.getWidth(); ++x)
        {
            const auto colour = copy.getPixelAt (x, y);
            copy.setPixelAt (x, y, juce::Colour (channel (colour.getRed()), channel (colour.getGreen()),
                                                 channel (colour.getBlue()), colour.getAlpha()));
        }
    }

    return copy;
}

juce::Image randomImage (juce::Image::PixelFormat format, int width, int height, int seed)
{
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    juce::Random random (seed);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Mostly the alphas that artwork has (clear, opaque) and every alpha in between.
            const auto pick = random.nextInt (4);
            const auto alpha = (juce::uint8) (pick == 0 ? 0 : pick == 1 ? 255 : random.nextInt (256));
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                  (juce::uint8) random.nextInt (256), alpha));
        }
    }

    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
            return false;

    return true;
}

juce::Image onePixel (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
    image.setPixelAt (0, 0, colour);
    return image;
}

juce::Colour adjustedPixel (juce::Colour colour, float brightness, float contrast)
{
    auto image = onePixel (colour);
    SharedData::adjustPixels (image, brightness, contrast);
    return image.getPixelAt (0, 0);
}
} // namespace

TEST (ImageAdjustment, WorkedValuesOfBrightnessAndContrast)
{
    struct Case { juce::uint8 in; float brightness, contrast; juce::uint8 out; };

    const Case cases[] = {
        { 100, 0.30f, 0.0f, 138 },   // factor 1: only the offset 38.4, truncated
        { 0, 0.30f, 0.0f, 38 },
        { 128, 0.0f, 0.30f, 128 },   // contrast pivots about 128
        { 200, 0.0f, 0.30f, 219 },   // 72 * 1.264 + 128
        { 200, 0.0f, -0.30f, 184 },  // 72 * 0.791 + 128
        { 255, 0.50f, 0.0f, 255 },   // above 255 becomes 255
        { 10, -0.50f, 0.0f, 0 },     // below 0 becomes 0
        { 254, 0.9f / 128.0f, 0.0f, 254 }, // 254.9 truncates
        { 255, 0.9f / 128.0f, 0.0f, 255 }, // 255.9 becomes 255
        { 0, 0.9f / 128.0f, 0.0f, 0 },     // 0.9 becomes 0
    };

    for (const auto& c : cases)
    {
        const auto out = adjustedPixel (juce::Colour (c.in, c.in, c.in), c.brightness, c.contrast);
        EXPECT_EQ (out.getRed(), c.out) << (int) c.in << " b " << c.brightness << " c " << c.contrast;
        EXPECT_EQ (out.getGreen(), c.out);
        EXPECT_EQ (out.getBlue(), c.out);
        EXPECT_EQ (out.getAlpha(), 255);
    }
}

TEST (ImageAdjustment, ClearPixelsStayClearAndOpaqueOnesOpaque)
{
    EXPECT_EQ (adjustedPixel (juce::Colour (0x00000000), 0.5f, 0.5f).getARGB(), 0x00000000u);
    EXPECT_EQ (adjustedPixel (juce::Colour (0x00000000), -0.5f, -0.5f).getARGB(), 0x00000000u);
    EXPECT_EQ (adjustedPixel (juce::Colour (0xff102030), 0.5f, 0.5f).getAlpha(), 255);
}

TEST (ImageAdjustment, RowsGiveExactlyThePixelByPixelResult)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto source = randomImage (format, 61, 47, 7 + (int) format);

        for (const auto& [brightness, contrast] : { std::pair { 0.3f, 0.0f }, { 0.0f, 0.3f }, { -0.25f, 0.45f },
                                                   { 0.5f, -0.5f }, { -0.05f, -0.12f } })
        {
            auto fast = source.createCopy();
            SharedData::adjustPixels (fast, brightness, contrast);
            EXPECT_TRUE (samePixels (fast, adjustedPixelByPixel (source, brightness, contrast)))
                << "format " << (int) format << " b " << brightness << " c " << contrast;
        }
    }
}

TEST (ImageAdjustment, ValuesThatAreNotNumbersOrOutOfRangeAreClamped)
{
    const auto source = randomImage (juce::Image::ARGB, 16, 16, 3);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    auto notANumber = source.createCopy();
    SharedData::adjustPixels (notANumber, nan, nan);
    EXPECT_TRUE (samePixels (notANumber, adjustedPixelByPixel (source, 0.0f, 0.0f)));

    auto infinite = source.createCopy();
    SharedData::adjustPixels (infinite, inf, -inf);
    EXPECT_TRUE (samePixels (infinite, adjustedPixelByPixel (source, 0.5f, -0.5f)));

    // Past 2.59 the factor's denominator changes sign; the clamp never lets it get there.
    auto tooFar = source.createCopy();
    SharedData::adjustPixels (tooFar, 0.7f, 3.0f);
    EXPECT_TRUE (samePixels (tooFar, adjustedPixelByPixel (source, 0.5f, 0.5f)));

    EXPECT_EQ (SharedData::clampAdjustment (nan), 0.0f);
    EXPECT_EQ (SharedData::clampAdjustment (-inf), -0.5f);
    EXPECT_EQ (SharedData::clampAdjustment (0.25f), 0.25f);
}

TEST (ImageAdjustment, TheCopyLeavesTheSourceUntouchedAndANullImageStaysNull)
{
    const auto store = SharedData::getInstance();
    const auto source = randomImage (juce::Image::ARGB, 8, 8, 11);
    const auto before = source.createCopy();

    const auto adjusted = store->adjustBrightnessContrast (source, 0.4f, 0.2f);
    EXPECT_TRUE (samePixels (source, before));
    EXPECT_TRUE (samePixels (adjusted, adjustedPixelByPixel (source, 0.4f, 0.2f)));
    EXPECT_FALSE (store->adjustBrightnessContrast (juce::Image(), 0.4f, 0.2f).isValid());
}

//==============================================================================
TEST (SharedImageStore, HoldsTheTenImagesAtTheirSizes)
{
    const auto store = SharedData::getInstance();

    struct Expected { const juce::Image& image; int width, height; };
    const Expected expected[] = {
        { store->backgroundImage, 960, 920 },   { store->mainKnobImage, 262, 33798 },
        { store->bipolarKnobImage, 262, 33798 }, { store->speedKnobImage, 94, 12126 },
        { store->smallKnobImage, 132, 17028 },   { store->sidechainOffImage, 159, 148 },
        { store->sidechainOnImage, 159, 148 },   { store->startStopOffImage, 159, 148 },
        { store->startStopOnImage, 159, 148 },   { store->gearsImage, 668, 28000 },
    };

    for (const auto& e : expected)
    {
        EXPECT_EQ (e.image.getWidth(), e.width);
        EXPECT_EQ (e.image.getHeight(), e.height);
    }

    EXPECT_EQ (store->mainKnobImage.getHeight() % 129, 0);
    EXPECT_EQ (store->gearsImage.getHeight() / 280, 100);
}

TEST (SharedImageStore, IsSharedWhileHeldAndDecodedAgainAfterTheLastRelease)
{
    std::weak_ptr<SharedData> first;

    {
        const auto a = SharedData::getInstance();
        const auto b = SharedData::getInstance();
        EXPECT_EQ (a.get(), b.get());
        EXPECT_EQ (a->getNumImageSetsDecoded(), 1);
        first = a;
    }

    EXPECT_TRUE (first.expired());

    const auto fresh = SharedData::getInstance();
    EXPECT_EQ (fresh->getNumImageSetsDecoded(), 1);
    EXPECT_TRUE (fresh->mainKnobImage.isValid());
}

TEST (SharedImageStore, ConcurrentFirstCallersShareOneStore)
{
    std::shared_ptr<SharedData> stores[4];
    std::vector<std::thread> threads;

    for (auto& store : stores)
        threads.emplace_back ([&store] { store = SharedData::getInstance(); });

    for (auto& thread : threads)
        thread.join();

    for (auto& store : stores)
        EXPECT_EQ (store.get(), stores[0].get());

    EXPECT_EQ (stores[0]->getNumImageSetsDecoded(), 1);
}

TEST (SharedImageStore, SynchronousRequestReplacesAllTenBeforeReturning)
{
    const auto store = SharedData::getInstance();
    const auto decoded = store->mainKnobImage;
    const auto decodedGears = store->gearsImage;

    store->applyBrightnessContrast (0.2f, -0.1f, nullptr);

    EXPECT_NE (store->mainKnobImage, decoded); // a new image, not the shared one changed in place
    EXPECT_TRUE (samePixels (store->mainKnobImage, adjustedPixelByPixel (decoded, 0.2f, -0.1f)));
    EXPECT_TRUE (samePixels (store->gearsImage, adjustedPixelByPixel (decodedGears, 0.2f, -0.1f)));

    // Every re-render starts from the decoded images: nothing accumulates, and 0/0 restores them.
    store->applyBrightnessContrast (0.2f, -0.1f, nullptr);
    EXPECT_TRUE (samePixels (store->mainKnobImage, adjustedPixelByPixel (decoded, 0.2f, -0.1f)));
    store->applyBrightnessContrast (0.0f, 0.0f, nullptr);
    EXPECT_TRUE (samePixels (store->mainKnobImage, decoded));
}

TEST (SharedImageStore, ThreadedRequestCallsBackAlsoWhenNothingChanges)
{
    const auto store = SharedData::getInstance();
    const auto decoded = store->backgroundImage;
    std::atomic<int> calls { 0 };
    std::atomic<bool> onStoreThread { false };
    std::atomic<bool> holdsMessageThread { false };

    store->applyBrightnessContrast (0.0f, 0.0f, [&]
    {
        onStoreThread = juce::Thread::getCurrentThread() == store.get();
        const juce::MessageManagerLock lock; // as a window's callback takes it
        holdsMessageThread = lock.lockWasGained();
        ++calls;
    });

    ASSERT_TRUE (guitest::pumpUntil ([&] { return calls.load() == 1; }));
    EXPECT_TRUE (onStoreThread.load());
    EXPECT_TRUE (holdsMessageThread.load());
    EXPECT_TRUE (samePixels (store->backgroundImage, decoded));
}

TEST (SharedImageStore, ReadersDuringAThreadedRenderSeeEachImageWholeAndTheCallbackTheNewSet)
{
    const auto store = SharedData::getInstance();
    store->applyBrightnessContrast (0.0f, 0.0f, nullptr);

    const auto members = [&store]
    {
        return std::array<juce::Image, SharedData::numImages> {
            store->backgroundImage, store->mainKnobImage, store->bipolarKnobImage, store->speedKnobImage,
            store->smallKnobImage, store->sidechainOffImage, store->sidechainOnImage, store->startStopOffImage,
            store->startStopOnImage, store->gearsImage };
    };

    const auto decoded = members();
    std::atomic<bool> finished { false };
    std::atomic<int> replacedAtCallback { -1 };

    store->applyBrightnessContrast (0.25f, -0.15f, [&]
    {
        int replaced = 0;

        for (size_t i = 0; i < decoded.size(); ++i)
            replaced += members()[i] != decoded[i] ? 1 : 0;

        replacedAtCallback = replaced;
        finished = true;
    });

    // As a window built meanwhile reads them, on the message thread: every image is there, at
    // its size, whether it is still the old one or already the new one.
    int partlyReplacedReads = 0;
    const auto until = juce::Time::getMillisecondCounter() + 20000;

    while (! finished.load() && juce::Time::getMillisecondCounter() < until)
    {
        const auto now = members();
        int replaced = 0;

        for (size_t i = 0; i < now.size(); ++i)
        {
            ASSERT_TRUE (now[i].isValid()) << "member " << i;
            EXPECT_EQ (now[i].getBounds(), decoded[i].getBounds()) << "member " << i;
            replaced += now[i] != decoded[i] ? 1 : 0;
        }

        if (replaced > 0 && replaced < (int) now.size())
            ++partlyReplacedReads;

        guitest::pumpMessages (1);
    }

    ASSERT_TRUE (finished.load());
    EXPECT_EQ (replacedAtCallback.load(), SharedData::numImages) << "the callback rebuilds from the whole new set";
    EXPECT_GT (partlyReplacedReads, 0) << "the images are replaced one by one, not all at once";

    const auto adjusted = members();

    for (size_t i = 0; i < adjusted.size(); ++i)
        EXPECT_TRUE (samePixels (adjusted[i], store->adjustBrightnessContrast (decoded[i], 0.25f, -0.15f))) << "member " << i;
}

TEST (SharedImageStore, RequestsArrivingDuringARenderAreServedInOrderWithTheirOwnCallbacks)
{
    const auto store = SharedData::getInstance();
    const auto decoded = store->smallKnobImage;
    std::vector<int> order;
    std::mutex orderLock;

    const auto record = [&] (int id)
    {
        return [&, id]
        {
            const std::lock_guard<std::mutex> lock (orderLock);
            order.push_back (id);
        };
    };

    store->applyBrightnessContrast (0.3f, 0.0f, record (1));
    store->applyBrightnessContrast (-0.2f, 0.1f, record (2));

    ASSERT_TRUE (guitest::pumpUntil ([&]
    {
        const std::lock_guard<std::mutex> lock (orderLock);
        return order.size() == 2;
    }));

    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE (samePixels (store->smallKnobImage, adjustedPixelByPixel (decoded, -0.2f, 0.1f)));
}

TEST (SharedImageStore, SynchronousRequestDuringAThreadedRenderKeepsItsCallbackAndWins)
{
    const auto store = SharedData::getInstance();
    const auto decoded = store->speedKnobImage;
    std::atomic<int> calls { 0 };

    // Before, the synchronous request emptied the stored callback while the thread used it.
    store->applyBrightnessContrast (0.4f, 0.4f, [&] { ++calls; });
    store->applyBrightnessContrast (-0.1f, 0.2f, nullptr);

    EXPECT_TRUE (samePixels (store->speedKnobImage, adjustedPixelByPixel (decoded, -0.1f, 0.2f)));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return calls.load() == 1; }));
    guitest::pumpMessages (50);

    EXPECT_EQ (calls.load(), 1);
    EXPECT_TRUE (samePixels (store->speedKnobImage, adjustedPixelByPixel (decoded, -0.1f, 0.2f)));
}

TEST (SharedImageStore, SynchronousRequestOnTheMessageThreadMidRenderNeitherWaitsForeverNorLoses)
{
    const auto store = SharedData::getInstance();
    store->applyBrightnessContrast (0.0f, 0.0f, nullptr);
    const auto decodedGears = store->gearsImage;
    const auto decodedKnob = store->mainKnobImage;
    const auto decodedBackground = store->backgroundImage;
    const auto decodedSmall = store->smallKnobImage;
    std::atomic<int> calls { 0 };

    store->applyBrightnessContrast (0.35f, 0.1f, [&] { ++calls; });

    // Once the thread has replaced a first image it wants the message thread for each further
    // one, and its decodes may be waiting for room: the synchronous render here must not wait
    // for either.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return store->backgroundImage != decodedBackground
                                                  || store->smallKnobImage != decodedSmall; }));
    store->applyBrightnessContrast (-0.2f, 0.3f, nullptr);

    EXPECT_TRUE (samePixels (store->mainKnobImage, store->adjustBrightnessContrast (decodedKnob, -0.2f, 0.3f)));
    EXPECT_TRUE (samePixels (store->gearsImage, store->adjustBrightnessContrast (decodedGears, -0.2f, 0.3f)));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return calls.load() == 1; }));
    guitest::pumpMessages (50);

    EXPECT_EQ (calls.load(), 1);
    EXPECT_TRUE (samePixels (store->mainKnobImage, store->adjustBrightnessContrast (decodedKnob, -0.2f, 0.3f)))
        << "nothing of the threaded render lands after the synchronous one";
    EXPECT_TRUE (samePixels (store->backgroundImage, store->adjustBrightnessContrast (decodedBackground, -0.2f, 0.3f)));
}

TEST (SharedImageStore, ReleasingTheStoreDuringARenderWaitsForItWithoutCallingBack)
{
    std::atomic<int> calls { 0 };

    {
        const auto store = SharedData::getInstance();
        store->applyBrightnessContrast (0.1f, 0.1f, [&] { ++calls; });
    } // the last reference: the destructor stops the thread without the message loop running

    guitest::pumpMessages (50);
    EXPECT_EQ (calls.load(), 0);
}
