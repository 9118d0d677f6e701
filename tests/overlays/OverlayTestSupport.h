#pragma once

#include "trellis/gui/DesktopLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace overlaytest
{

inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until a condition holds or the time is up; true when it held. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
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

/** A left-button press on a component, at a point in its own coordinates. */
inline juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    return { juce::Desktop::getInstance().getMainMouseSource(), position, left,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

/** Records what would have been opened instead of starting a browser or a file manager. */
struct RecordingLauncher : public trellis::DesktopLauncher
{
    bool openWebAddress (const juce::String& address) override
    {
        addresses.add (address);
        return true;
    }

    bool showFolder (const juce::File& folder) override
    {
        folders.add (folder.getFullPathName());
        return true;
    }

    juce::StringArray addresses, folders;
};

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

} // namespace overlaytest
