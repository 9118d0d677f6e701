/*
 * Fills and outlines a translucent rounded box 6 pixels inside the component's edges; a side
 * shorter than 12 pixels gives zero size, not negative.
 */
#include "plugin/editor/BlackBox.h"

void BlackBox::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> box (6.0f, 6.0f,
                                      juce::jmax ((float) getWidth() - 12.0f, 0.0f),
                                      juce::jmax ((float) getHeight() - 12.0f, 0.0f));

    g.setColour (juce::Colour (0xeb1d1f20));
    g.fillRoundedRectangle (box, 7.0f);
    g.setColour (juce::Colour (0x99c26f54));
    g.drawRoundedRectangle (box, 7.0f, 1.0f);
}
