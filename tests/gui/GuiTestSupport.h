#pragma once

#include "trellis/gui/TrellisButton.h"
#include "trellis/gui/TrellisKnob.h"

#include "tests/support/MessageLoopTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace guitest
{

using messageloop::closeMenusAndWait;
using messageloop::deliverPostedMessages;
using messageloop::fadeIsOver;
using messageloop::pumpMessages;
using messageloop::pumpUntil;
using messageloop::watchForAWhile;

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys middleButton { juce::ModifierKeys::middleButtonModifier };

/** A synthetic mouse event on a component, at a point in its own coordinates. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys modifiers, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             clicks, false);
}

inline juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f, bool reversed = false)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

/** A knob whose held buttons and keys a test sets. */
struct ScriptedKnob : public trellis::TrellisKnob
{
    juce::ModifierKeys held;
    juce::ModifierKeys getRealtimeModifiers() const override { return held; }
};

/** A button whose held buttons and keys a test sets. */
struct ScriptedButton : public trellis::TrellisButton
{
    juce::ModifierKeys held;
    juce::ModifierKeys getRealtimeModifiers() const override { return held; }
};

/** Counts what a slider tells its listeners, the way the window sees it. */
struct RecordingSliderListener : public juce::Slider::Listener
{
    int dragStarts = 0, valueChanges = 0, dragEnds = 0;
    bool changeOutsideDrag = false;
    int openDrags = 0;

    void sliderValueChanged (juce::Slider*) override
    {
        ++valueChanges;
        changeOutsideDrag = changeOutsideDrag || openDrags == 0;
    }

    void sliderDragStarted (juce::Slider*) override { ++dragStarts; ++openDrags; }
    void sliderDragEnded (juce::Slider*) override { ++dragEnds; --openDrags; }
};

struct RecordingActionListener : public juce::ActionListener
{
    juce::StringArray messages;
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
};

struct RecordingButtonListener : public juce::Button::Listener
{
    int clicks = 0;
    void buttonClicked (juce::Button*) override { ++clicks; }
};

/** Whether a popup menu is open anywhere in the process (closing it as a side effect). */
inline bool closeOpenMenus()
{
    return juce::PopupMenu::dismissAllActiveMenus();
}


} // namespace guitest
