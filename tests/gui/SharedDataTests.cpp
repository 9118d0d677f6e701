/*
 * Checks the shared image store: one decoded set of images, kept alive by its holders and
 * re-rendered at a new brightness and contrast. A request with a null callback has replaced the
 * images when it returns; one with a callback renders on the store's own thread and calls back
 * from there. That thread needs the message thread along the way, so a test has to pump messages
 * while it waits. Comparing two juce::Image objects tells whether they hold the same pixel data,
 * which reveals a replacement; samePixels compares the content.
 */
#include "trellis/gui/SharedData.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using imagetest::adjustedPixelByPixel;
using imagetest::samePixels;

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

    // The main knob image divides evenly by 129: 33798 / 129 = 262, its own width, so each part is
    // square. The gears image has 100 parts of 280 rows.
    EXPECT_EQ (store->mainKnobImage.getHeight() % 129, 0);
    EXPECT_EQ (store->gearsImage.getHeight() / 280, 100);
}

TEST (SharedImageStore, ItsThreadIsNamedAfterTheProduct)
{
    EXPECT_EQ (SharedData::getInstance()->getThreadName(), "Plinth VantaGraphicUpdate");
}

TEST (SharedImageStore, IsSharedWhileHeldAndDecodedAgainAfterTheLastRelease)
{
    std::weak_ptr<SharedData> first;

    {
        const auto a = SharedData::getInstance();
        const auto b = SharedData::getInstance();
        EXPECT_EQ (a.get(), b.get());
        EXPECT_EQ (a->getNumImageSetsDecoded(), 1);
        // Only a weak reference leaves the block, so it expires once a and b are gone, unless
        // something else still holds the store.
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

    // Each thread writes only its own element and the results are read after the joins, so the
    // array needs no lock.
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
    // Copying a juce::Image shares its pixels. These copies therefore keep the decoded pixels
    // alive for comparison once the store has moved on to new images.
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
        // The flags are set before the counter goes up, because the wait below ends as soon as it
        // sees 1.
        onStoreThread = juce::Thread::getCurrentThread() == store.get();
        const juce::MessageManagerLock lock; // as a window's callback takes it
        holdsMessageThread = lock.lockWasGained();
        ++calls;
    });

    // Pumping is required here: a plain blocking wait would keep the message thread busy, and the
    // callback's lock could not be gained.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return calls.load() == 1; }));
    EXPECT_TRUE (onStoreThread.load());
    EXPECT_TRUE (holdsMessageThread.load());
    EXPECT_TRUE (samePixels (store->backgroundImage, decoded));
}

TEST (SharedImageStore, ReadersDuringAThreadedRenderSeeEachImageWholeAndTheCallbackTheNewSet)
{
    const auto store = SharedData::getInstance();
    // Puts the store at 0/0 first, so that the set read next is the decoded one.
    store->applyBrightnessContrast (0.0f, 0.0f, nullptr);

    const auto members = [&store]
    {
        // The order is fixed so that index i means the same image in each snapshot. The copies
        // also keep replaced images alive, so a new one cannot be mistaken for an old one.
        return std::array<juce::Image, SharedData::numImages> {
            store->backgroundImage, store->mainKnobImage, store->bipolarKnobImage, store->speedKnobImage,
            store->smallKnobImage, store->sidechainOffImage, store->sidechainOnImage, store->startStopOffImage,
            store->startStopOnImage, store->gearsImage };
    };

    const auto decoded = members();
    std::atomic<bool> finished { false };
    // -1 marks a callback that has not run, which must not look like one that found 0 replaced
    // images.
    std::atomic<int> replacedAtCallback { -1 };

    store->applyBrightnessContrast (0.25f, -0.15f, [&]
    {
        int replaced = 0;

        for (size_t i = 0; i < decoded.size(); ++i)
            replaced += members()[i] != decoded[i] ? 1 : 0;

        // Stored before finished, as the loop below stops once finished is set.
        replacedAtCallback = replaced;
        finished = true;
    });

    // As a window built meanwhile reads them, on the message thread: every image is there, at
    // its size, whether it is still the old one or already the new one.
    int partlyReplacedReads = 0;
    // The limit of 20 seconds turns a render that never finishes into a failure rather than an
    // endless loop.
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

        // Neither none nor all ten: this read fell in the middle of the replacement.
        if (replaced > 0 && replaced < (int) now.size())
            ++partlyReplacedReads;

        // Without this the store's thread could not get the message thread and go on. The pumps
        // are short so that reads can fall between replacements.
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
        // id is captured by value since the parameter is gone when the callback runs, whereas
        // order and its lock live until the test ends.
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
    // The later request decides the pixels, and they are computed from the decoded image: -0.2 and
    // 0.1, not added to the earlier 0.3 and 0.
    EXPECT_TRUE (samePixels (store->smallKnobImage, adjustedPixelByPixel (decoded, -0.2f, 0.1f)));
}

TEST (SharedImageStore, SynchronousRequestDuringAThreadedRenderKeepsItsCallbackAndWins)
{
    const auto store = SharedData::getInstance();
    const auto decoded = store->speedKnobImage;
    std::atomic<int> calls { 0 };

    // Before, the synchronous request emptied the stored callback while the thread used it.
    store->applyBrightnessContrast (0.4f, 0.4f, [&] { ++calls; });
    // Issued while the first request may still be rendering. Its values must win, yet the first
    // request's callback still has to come exactly once.
    store->applyBrightnessContrast (-0.1f, 0.2f, nullptr);

    EXPECT_TRUE (samePixels (store->speedKnobImage, adjustedPixelByPixel (decoded, -0.1f, 0.2f)));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return calls.load() == 1; }));
    guitest::watchForAWhile (50); // for a second call that must not come

    EXPECT_EQ (calls.load(), 1);
    // Compared again after the wait, as a late image from the threaded render would only show now.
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
    // No messages are pumped during this call, so the store's thread cannot get the message thread
    // meanwhile; waiting here for that thread to finish would never end.
    store->applyBrightnessContrast (-0.2f, 0.3f, nullptr);

    EXPECT_TRUE (samePixels (store->mainKnobImage, store->adjustBrightnessContrast (decodedKnob, -0.2f, 0.3f)));
    EXPECT_TRUE (samePixels (store->gearsImage, store->adjustBrightnessContrast (decodedGears, -0.2f, 0.3f)));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return calls.load() == 1; }));
    guitest::watchForAWhile (50); // for a second call that must not come

    EXPECT_EQ (calls.load(), 1);
    EXPECT_TRUE (samePixels (store->mainKnobImage, store->adjustBrightnessContrast (decodedKnob, -0.2f, 0.3f)))
        << "nothing of the threaded render lands after the synchronous one";
    EXPECT_TRUE (samePixels (store->backgroundImage, store->adjustBrightnessContrast (decodedBackground, -0.2f, 0.3f)));
}

TEST (SharedImageStore, ReleasingTheStoreDuringARenderWaitsForItWithoutCallingBack)
{
    // Declared outside the block, so the counter outlives the store and its thread.
    std::atomic<int> calls { 0 };

    {
        const auto store = SharedData::getInstance();
        store->applyBrightnessContrast (0.1f, 0.1f, [&] { ++calls; });
    } // the last reference: the destructor stops the thread without the message loop running

    // Delivers whatever was posted, so that a late callback would be counted before the check for
    // 0.
    ASSERT_TRUE (guitest::deliverPostedMessages());
    EXPECT_EQ (calls.load(), 0);
}
