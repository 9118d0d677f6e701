#include "trellis/gui/TrellisTopNotificationAmount.h"

namespace trellis
{

TrellisTopNotificationAmount::TrellisTopNotificationAmount()
{
    setInterceptsMouseClicks (false, false);
}

void TrellisTopNotificationAmount::setAmount (int newCount)
{
    setSize (11, 16);
    count = newCount;
    repaint();
}

void TrellisTopNotificationAmount::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (getWidth() - 2, 0), (float) juce::jmax (getHeight() - 2, 0),
                            (float) cornerSize);

    g.setFont (juce::Font (12.0f));
    g.setColour (textColour);
    g.drawFittedText (juce::String (count), 2, 2, juce::jmax (getWidth() - 4, 0), juce::jmax (getHeight() - 4, 0),
                      juce::Justification::centred, 1);
}

} // namespace trellis
