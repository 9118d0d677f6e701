#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bracket line that joins related controls: down the left edge, along the bottom,
    ending in a dot. Its size chooses the bracket's reach. */
class Link : public juce::Component
{
public:
    Link() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Link)
};
