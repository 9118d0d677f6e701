/*
 * Draws the stroke and its dot at fixed insets, so resizing the component stretches only the
 * lines.
 */
#include "plugin/editor/Link.h"

void Link::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    juce::Path bracket;
    bracket.startNewSubPath (2.0f, 2.0f);
    bracket.lineTo (2.0f, h - 3.0f);
    bracket.lineTo (w - 5.0f, h - 3.0f);

    g.setColour (juce::Colour (0xffd2d2d2));
    g.strokePath (bracket, juce::PathStrokeType (1.25f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // Centred on h - 3, the line's own height, and overlapping its end by 0.5.
    g.fillEllipse (w - 5.5f, h - 5.0f, 4.0f, 4.0f);
}
