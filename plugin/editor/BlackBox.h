#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark rounded panel behind the three modulation knobs. */
class BlackBox : public juce::Component
{
public:
    BlackBox() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlackBox)
};
