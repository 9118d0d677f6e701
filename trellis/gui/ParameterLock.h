#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace trellis
{

/** What knobs and buttons share for locking their parameter against preset loads and the
    randomizer: the lock items of their context menu, what those items do, how the menu is
    shown, and the padlock over the control's corner. Message thread only. */

/** Adds item 1 "Lock" (or item 2 "Unlock" when locked) with its padlock drawn in the given
    colour, a separator, item 3 "Lock All" and item 4 "Unlock All". */
void addLockMenuItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour);

/** Acts on a chosen lock item: 1 and 2 lock or unlock through setLocked and then report
    "LockParameterUpdate"; 3 and 4 only report "LockParameterAll" or "unLockParameterAll".
    Returns false for any other id. */
bool handleLockMenuResult (int menuItemId, juce::ActionBroadcaster& reporter,
                           const std::function<void (bool)>& setLocked);

/** Shows a context menu asynchronously at the mouse with the control as its target; the chosen
    item reaches onChosen only while the control still exists, and 0 (nothing chosen) never. */
void showContextMenuAtMouse (juce::PopupMenu& menu, juce::Component& control, juce::PopupMenu::Options options,
                             std::function<void (int)> onChosen);

/** Puts the 13 x 13 padlock over the control's top-left corner: on the control's parent when it
    has one, else on the control itself. The padlock takes no mouse clicks. */
void placeLockIndicator (juce::Component& control, juce::ImageComponent& indicator, const juce::Image& icon);

} // namespace trellis
