/*
 * Saves editor settings over a file another writer has changed since this processor started, then
 * checks the merged XML and a second processor that loads it.
 */
#include "plugin/PlinthVantaProcessor.h"

#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

namespace
{
TEST (SaveGuiSettingsTest, WritesAllFiveAndKeepsEveryOtherAttribute)
{
    // Declared before both processors, so the folder outlives them.
    ScopedDataHome home;
    PlinthVantaProcessor processor;

    {
        GlobalSettings other;  // another instance wrote the file meanwhile
        other.reloadPluginSettings();
        other.setPluginDouble ("SomethingElse", 7.0);
        // A stale value for the save to replace: 0.4 now, 0.0 afterwards.
        other.setPluginDouble ("Brightness", 0.4);
        ASSERT_TRUE (other.savePluginSettings());
    }

    processor.editorPreferences.windowSize = 3.0;  // only what is written is clamped
    processor.editorPreferences.brightness = 0.0f;
    processor.editorPreferences.contrast = -0.25f;
    processor.animation.store (false);
    processor.disableSidechain.store (true);
    EXPECT_TRUE (processor.saveGuiSettings());
    // The 3.0 in memory stays as set, while the file gets 2.0.
    EXPECT_EQ (processor.editorPreferences.windowSize, 3.0);

    const auto xml = juce::parseXML (home.getPluginSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getDoubleAttribute ("SomethingElse"), 7.0);
    EXPECT_EQ (xml->getDoubleAttribute ("WindowSize"), 2.0);
    // The default of -1 tells a stored 0 from a missing attribute, which would otherwise read as 0
    // too.
    EXPECT_EQ (xml->getDoubleAttribute ("Brightness", -1.0), 0.0);
    EXPECT_EQ (xml->getDoubleAttribute ("Contrast"), -0.25);
    EXPECT_EQ (xml->getStringAttribute ("Animation"), "0");
    EXPECT_EQ (xml->getStringAttribute ("DisableSidechain"), "1");

    // and reads back as the processor loads it
    PlinthVantaProcessor reopened;
    EXPECT_EQ (reopened.editorPreferences.windowSize, 2.0);
    EXPECT_EQ (reopened.editorPreferences.contrast, -0.25f);
    EXPECT_FALSE (reopened.animation.load());
    EXPECT_TRUE (reopened.disableSidechain.load());
}

} // namespace
