/*
 * Tests onClick at each event, so an action may be assigned late.
 */
#include "trellis/gui/TrellisLabel.h"

void TrellisLabel::mouseEnter (const juce::MouseEvent&)
{
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TrellisLabel::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
