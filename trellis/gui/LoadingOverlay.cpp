/*
 * Paints a translucent veil with a dashed frame and a caption whose dots advance with each timer
 * tick. timerCallback() changes the dots and asks for a repaint, and paint() only reads them.
 */
#include "trellis/gui/LoadingOverlay.h"

#include "trellis/audio/ProtectedLiteral.h"

namespace trellis
{

LoadingOverlay::LoadingOverlay()
{
    setAlwaysOnTop (true);
}

LoadingOverlay::~LoadingOverlay()
{
    stopTimer();
}

juce::String LoadingOverlay::getCaption()
{
    return TRELLIS_PROTECTED_LITERAL ("Loading");
}

void LoadingOverlay::timerCallback()
{
    dots << ".";

    // The fourth dot clears the string within the same tick, so the cycle shows one, two, three
    // and then no dots.
    if (dots.length() > 3)
        dots.clear();

    repaint();
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const juce::Colour ink (0xff3d3d3d);

    g.fillAll (juce::Colour (0x8cc9c9c9));
    g.setFont (juce::Font (50.0f));
    g.setColour (ink);
    // The caption ends where the dots begin, at width / 2 + 50, so it stays still while they
    // change.
    g.drawText (getCaption(), 0, height / 2 - 25, width / 2 + 50, 50, juce::Justification::right, false);
    g.drawText (dots, width / 2 + 50, height / 2 - 25, width / 2, 50, juce::Justification::left, false);

    const float dashes[] = { 12.0f, 12.0f };
    const auto left = 7.0f;
    const auto top = 7.0f;
    const auto right = (float) width - 7.0f;
    const auto bottom = (float) height - 7.0f;

    g.drawDashedLine ({ left, top, right, top }, dashes, 2, 5.0f);
    g.drawDashedLine ({ right, top, right, bottom }, dashes, 2, 5.0f);
    g.drawDashedLine ({ right, bottom, left, bottom }, dashes, 2, 5.0f);
    g.drawDashedLine ({ left, bottom, left, top }, dashes, 2, 5.0f);
}

} // namespace trellis
