#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** The dark rounded box behind top-bar controls, with a thin lighter edge under it. Takes no clicks. */
class TrellisTopBox : public juce::Component
{
public:
    TrellisTopBox();

    void paint (juce::Graphics&) override;

    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outerOutlineColour { 0xff000000 };
    juce::Colour innerOutlineColour { 0xff1f2122 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisTopBox)
};

} // namespace trellis
