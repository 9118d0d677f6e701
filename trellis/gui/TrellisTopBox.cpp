#include "trellis/gui/TrellisTopBox.h"

namespace trellis
{

TrellisTopBox::TrellisTopBox()
{
    setInterceptsMouseClicks (false, false);
}

void TrellisTopBox::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth() - 2.0f;
    const auto corner = (float) cornerSize;

    g.setColour (fillColour);
    g.fillRoundedRectangle (1.0f, 1.0f, width, (float) getHeight() - 3.0f, corner);
    g.setColour (innerOutlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, width, (float) getHeight() - 2.0f, corner, 1.0f);
    g.setColour (outerOutlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, width, (float) getHeight() - 3.0f, corner, 1.0f);
}

} // namespace trellis
