#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the test programs that run on the message thread share: letting the loop run, and
    keeping a picture for a person to look at. */
namespace messageloop
{

/** Lets the message loop run for a while, so timers, animations and async messages happen. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until a condition holds or the time is up; true when it held. A
    loaded machine runs the timers late, so tests wait for an outcome, not a fixed time. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (10);
    }

    return true;
}

/** Writes a picture for a person to look at when PLINTH_PICTURE_DIR names a folder. */
inline void savePicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("PLINTH_PICTURE_DIR", {});

    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

} // namespace messageloop
