#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** Swaps the mouse buttons for left-handed use: a right press becomes a left one, and any
    other press (left, middle or none) becomes a right one. Keyboard modifiers are kept. */
inline juce::ModifierKeys swapMouseButtonsForLeftHand (juce::ModifierKeys modifiers) noexcept
{
    auto flags = modifiers.getRawFlags();

    if (modifiers.isRightButtonDown())
        flags = (flags & ~juce::ModifierKeys::rightButtonModifier) | juce::ModifierKeys::leftButtonModifier;
    else
        flags = (flags & ~juce::ModifierKeys::leftButtonModifier) | juce::ModifierKeys::rightButtonModifier;

    return juce::ModifierKeys (flags);
}

/** The same event carrying other modifier keys, for handing a rewritten press to the
    framework's own mouse handling. */
inline juce::MouseEvent withModifiers (const juce::MouseEvent& e, juce::ModifierKeys modifiers)
{
    return juce::MouseEvent (e.source, e.position, modifiers, e.pressure, e.orientation, e.rotation,
                             e.tiltX, e.tiltY, e.eventComponent, e.originalComponent, e.eventTime,
                             e.mouseDownPosition, e.mouseDownTime, e.getNumberOfClicks(),
                             e.mouseWasDraggedSinceMouseDown());
}

} // namespace trellis
