#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A caption that can act as a button: with a click action it shows the pointing hand and
    runs the action on a press; without one it is a plain label. */
class TrellisLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisLabel)
};
