/*
 * Checks how plugin processors hold the shared image store: those alive together use one store,
 * which goes with the last of them and is decoded anew for the next. A processor also reads the
 * stored brightness and contrast while it is constructed and re-renders the images if they are not
 * 0.
 */
#include "plugin/PlinthVantaProcessor.h"
#include "trellis/gui/SharedData.h"

#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

namespace
{
juce::Colour middlePixel (const juce::Image& image)
{
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}
} // namespace

TEST (ProcessorImageStore, ProcessorsShareOneStoreThatTheLastOneFrees)
{
    ScopedDataHome home;
    std::weak_ptr<SharedData> shared;

    {
        auto first = std::make_unique<PlinthVantaProcessor>();
        PlinthVantaProcessor second;
        ASSERT_NE (first->imageStore, nullptr);
        EXPECT_EQ (first->imageStore.get(), second.imageStore.get());
        EXPECT_EQ (second.imageStore->getNumImageSetsDecoded(), 1) << "the second processor decodes nothing";
        EXPECT_NE (first->lookAndFeel, nullptr);

        // A weak pointer, so that watching the store does not keep it alive.
        shared = first->imageStore;
        first.reset();
        EXPECT_FALSE (shared.expired()) << "held by the second";
    }

    EXPECT_TRUE (shared.expired());

    PlinthVantaProcessor later;
    EXPECT_EQ (later.imageStore->getNumImageSetsDecoded(), 1) << "a fresh store, decoded again";
}

TEST (ProcessorImageStore, StoredBrightnessOrContrastReRendersTheImagesDuringConstruction)
{
    ScopedDataHome home;
    juce::Image decoded;

    {
        PlinthVantaProcessor plain;
        EXPECT_EQ (plain.imageStore->getNumImageSetsDecoded(), 1) << "0 and 0 start no re-render";
        // A deep copy, since a plain juce::Image copy would share its pixels with the store's
        // image.
        decoded = plain.imageStore->mainKnobImage.createCopy();
    }

    home.getSettingsFolder().createDirectory();
    ASSERT_TRUE (home.getPluginSettingsFile().replaceWithText (R"(<PlinthVanta_GLOBAL_SETTINGS Brightness="0.9" Contrast="-0.1"/>)"));

    PlinthVantaProcessor processor;
    // The 0.9 in the file is limited to 0.5, while -0.1 passes as it stands. The two sets counted
    // next are the first decode and the re-render.
    EXPECT_FLOAT_EQ (processor.editorPreferences.brightness, 0.5f);
    EXPECT_EQ (processor.imageStore->getNumImageSetsDecoded(), 2);

    const auto expected = processor.imageStore->adjustBrightnessContrast (decoded, 0.5f, -0.1f);
    EXPECT_EQ (middlePixel (processor.imageStore->mainKnobImage), middlePixel (expected));
}
