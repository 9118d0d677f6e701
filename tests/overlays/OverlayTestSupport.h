#pragma once

#include "trellis/gui/DesktopLauncher.h"

#include "tests/support/MessageLoopTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace overlaytest
{

using messageloop::deliverPostedMessages;
using messageloop::picturesAreWanted;
using messageloop::pumpUntil;
using messageloop::savePicture;
using messageloop::settledSnapshot;
using messageloop::watchForAWhile;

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


} // namespace overlaytest
