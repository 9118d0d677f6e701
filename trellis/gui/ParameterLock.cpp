/*
 * Builds the lock items of a context menu, carries out the chosen one and places the padlock over
 * a control. The item ids tie the steps together: addLockMenuItems() assigns 1 to 4 and
 * handleLockMenuResult() acts on the same numbers, so they must change in both places together.
 */
#include "trellis/gui/ParameterLock.h"

#include "trellis/gui/LockMenuIcons.h"

namespace trellis
{

void addLockMenuItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour)
{
    if (locked)
        menu.addItem (2, "Unlock", true, false, makePadlockIcon (true, iconColour));
    else
        menu.addItem (1, "Lock", true, false, makePadlockIcon (false, iconColour));

    menu.addSeparator();
    menu.addItem (3, "Lock All");
    menu.addItem (4, "Unlock All");
}

bool handleLockMenuResult (int menuItemId, juce::ActionBroadcaster& reporter,
                           const std::function<void (bool)>& setLocked)
{
    switch (menuItemId)
    {
        case 1:
        case 2:
            // Id 1 passes true and id 2 false. The lock is set before the report, so listeners
            // that react to it find the new state.
            setLocked (menuItemId == 1);
            reporter.sendActionMessage ("LockParameterUpdate");
            return true;

        case 3:
            reporter.sendActionMessage ("LockParameterAll");
            return true;

        case 4:
            reporter.sendActionMessage ("unLockParameterAll");
            return true;

        // False lets the caller try the id against items of its own.
        default:
            return false;
    }
}

void showContextMenuAtMouse (juce::PopupMenu& menu, juce::Component& control, juce::PopupMenu::Options options,
                             std::function<void (int)> onChosen)
{
    menu.showMenuAsync (options.withTargetComponent (&control).withMousePosition(),
                        [safeControl = juce::Component::SafePointer<juce::Component> (&control),
                         onChosen = std::move (onChosen)] (int result)
                        {
                            if (safeControl != nullptr && result != 0)
                                onChosen (result);
                        });
}

void placeLockIndicator (juce::Component& control, juce::ImageComponent& indicator, const juce::Image& icon)
{
    if (auto* parent = control.getParentComponent())
    {
        // addChildComponent() does not make the padlock visible; that is left to the caller. The
        // bounds are in the parent's coordinates and computed once, so a control at (100, 50) puts
        // it at (102, 52), and it does not follow later moves.
        parent->addChildComponent (indicator);
        indicator.setBounds (control.getX() + 2, control.getY() + 2, 13, 13);
    }
    else
    {
        control.addChildComponent (indicator);
        indicator.setBounds (2, 2, 13, 13);
    }

    indicator.setImage (icon, juce::RectanglePlacement::centred);
    indicator.setInterceptsMouseClicks (false, false);
}

} // namespace trellis
