#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/MessageLoopTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

/** Counts what a host would see of one parameter: gestures, and value changes inside and
    outside them. */
class GestureRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override
    {
        values.add (newValue);

        if (depth == 0)
            ++changesOutsideGestures;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            ++begins;
            ++depth;
        }
        else
        {
            ++ends;
            --depth;
        }
    }

    juce::AudioProcessorParameter& parameter;
    juce::Array<float> values;
    int begins = 0;
    int ends = 0;
    int depth = 0;
    int changesOutsideGestures = 0;
};

/** A mouse event on a component, as the framework would deliver it. */
inline juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys mods, juce::Point<float> downPosition,
                                        int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, downPosition, now, clicks, dragged };
}

inline juce::ModifierKeys leftButton()  { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

using messageloop::closeMenusAndWait;
using messageloop::deliverPostedMessages;
using messageloop::fadeIsOver;
using messageloop::pumpMessages;
using messageloop::pumpUntil;
using messageloop::savePicture;
using messageloop::watchForAWhile;

/** What a fixture does when a test ends: closes the open menus and waits until their
    windows are gone, delivers what was posted while the editor lives, destroys it, and
    delivers what its end posted. */
template <typename Editor>
void closeEditor (std::unique_ptr<Editor>& editor)
{
    EXPECT_TRUE (closeMenusAndWait()) << "the menus did not close";
    editor = nullptr;
    EXPECT_TRUE (deliverPostedMessages()) << "what the editor's end posted was not delivered";
}

inline bool hasDisplay()
{
    return std::getenv ("DISPLAY") != nullptr;
}


inline int countItems (const juce::PopupMenu& menu)
{
    int n = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ++n;

    return n;
}
