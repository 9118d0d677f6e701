#include "plugin/PlinthVantaProcessor.h"

#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

namespace
{
class ClipboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display";
    }

    ScopedDataHome home;
};

TEST_F (ClipboardTest, CopyPutsThePresetTextOnTheClipboard)
{
    PlinthVantaProcessor processor;
    processor.mix->setValueNotifyingHost (0.25f);
    processor.clickSamplesEnabled.store (true);
    processor.copyPresetToClipboard();

    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n<PlinthVanta_SETTINGS "));
    EXPECT_FALSE (text.contains ("Preset=") || text.contains ("Parameter=") || text.contains ("ParameterLock"));

    const auto state = juce::parseXML (text);
    ASSERT_NE (state, nullptr);
    EXPECT_FLOAT_EQ ((float) state->getDoubleAttribute ("Mix"), 0.25f);
    EXPECT_EQ (state->getStringAttribute ("EasterEgg"), "1");
}

TEST_F (ClipboardTest, PasteSetsEveryParameterLockedOnesAndBypassIncluded)
{
    PlinthVantaProcessor source;
    const auto& parameters = source.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (i % 2 == 0 ? 0.0f : 0.25f + 0.0625f * (float) i);

    source.copyPresetToClipboard();

    PlinthVantaProcessor target;
    target.lockedParameters.names = { "Mix", "LFO Rate" };
    target.pastePresetFromClipboard();

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (target.getParameters()[i]->getValue(), parameters[i]->getValue()) << parameters[i]->getName (100);
}

TEST_F (ClipboardTest, TextThatIsNotTheStateChangesNothing)
{
    PlinthVantaProcessor processor;
    processor.mix->setValueNotifyingHost (0.25f);

    for (const auto* text : { "", "hello", "<OtherPlugin_SETTINGS Mix=\"1\"/>", "<PlinthVanta_SETTINGS Mix=\"1" })
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        processor.pastePresetFromClipboard();
        EXPECT_FLOAT_EQ (processor.mix->getValue(), 0.25f) << text;
    }
}
} // namespace
