/*
 * Fills, shows and fades a dimmed overlay that holds a box of notification rows. showNews() runs
 * the whole sequence: it empties the list, reloads the settings, adds the news or one placeholder,
 * and ends in showWindow(). That method derives the box height and scroll bar from the row count,
 * so the rows must be added before it is called. resized() then turns the anchor and box size into
 * the position that paint() uses.
 */
#include "trellis/gui/NotificationWindow.h"

#include "trellis/audio/MakerSettingsKeys.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/gui/ComponentFades.h"

namespace trellis
{
namespace
{
constexpr char switchedOffTitle[] = "Notifications disabled";
constexpr char switchedOffMessage[] = "Switch them on in the options menu to see the latest news";
constexpr char emptyTitle[] = "No news today";
constexpr char emptyMessage[] = "You are up to date; new versions will appear here";
static_assert (sizeof (switchedOffTitle) == 23 && sizeof (switchedOffMessage) == 58);
static_assert (sizeof (emptyTitle) == 14 && sizeof (emptyMessage) == 50);
} // namespace

NotificationWindow::NotificationWindow()
{
    setAlwaysOnTop (true);
}

NotificationWindow::~NotificationWindow()
{
    // Drops a running fade where it stands; true would move components to their final state during
    // destruction.
    animator.cancelAllAnimations (false);
}

void NotificationWindow::addNotification (const juce::String& title, const juce::String& message,
                                          const juce::String& link, const juce::String& type)
{
    list.addEntry (title, message, link, type);
}

void NotificationWindow::clearNotifications()
{
    list.clearEntries();
}

void NotificationWindow::setAnchor (int x, int y)
{
    anchorX = x;
    anchorY = y;
    resized();
}

void NotificationWindow::resized()
{
    // With the anchor at (500, 40) and a width of 300, the box starts at (200, 64).
    boxX = anchorX - boxWidth;
    boxY = anchorY + 24;

    addAndMakeVisible (viewport);
    viewport.setBounds (boxX + 4, boxY + 4, boxWidth - 6, boxHeight - 8);
    viewport.setScrollBarThickness (12);
    // The viewport is 6 narrower than the box and the scroll bar takes 12, which leaves 300 - 18 =
    // 282 for the rows.
    list.setSize (boxWidth - 18, list.getNumEntries() * NotificationList::rowHeight);
    // The list is a member of this window, so false keeps the viewport from deleting it.
    viewport.setViewedComponent (&list, false);
}

void NotificationWindow::showWindow()
{
    const auto rows = list.getNumEntries();

    boxWidthAdjustment = rows <= 2 ? -10 : 0;
    boxHeight = rows < 2 ? 66 : 130;
    viewport.setScrollBarsShown (rows > 2, false, false, false);

    // The box size is no part of this component's own bounds, so changing it triggers no layout by
    // itself.
    resized();
    repaint();

    // Made transparent before it becomes visible, so it does not flash at full strength ahead of
    // the fade.
    setAlpha (0.0f);
    setVisible (true);
    animator.animateComponent (this, getBounds(), 1.0f, fadeMilliseconds, false, 1.0, 1.0);

    clickCount = 0;
    closeThreshold = 1;
}

void NotificationWindow::showNews (GlobalSettings& settings, NotificationFeed& news, TrellisTopNotificationAmount& badge)
{
    clearNotifications();

    settings.reloadMakerSettings();

    if (! settings.getMakerBool (TRELLIS_PROTECTED_LITERAL (makerkeys::notifications), true))
    {
        addNotification (TRELLIS_PROTECTED_LITERAL (switchedOffTitle), TRELLIS_PROTECTED_LITERAL (switchedOffMessage), "#",
                         NotificationList::getQuietTypeWord());
        showWindow();
        return;
    }

    const auto items = news.takeItemsAndClearNewFlag();

    // The item's identifier is passed as the row's type, so it decides the icon.
    for (const auto& item : items)
        addNotification (item.title, item.message, item.link, item.identifier);

    if (items.isEmpty())
        addNotification (TRELLIS_PROTECTED_LITERAL (emptyTitle), TRELLIS_PROTECTED_LITERAL (emptyMessage), "#",
                         NotificationList::getQuietTypeWord());

    showWindow();
    badge.setAmount (0);
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    ++clickCount;

    if (clickCount >= closeThreshold && getAlpha() > 0.0f)
        fadeOutThroughProxy (*this, animator, fadeMilliseconds);
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x73000000));

    // The half-pixel offset centres the one-pixel outline on whole pixels.
    const juce::Rectangle<float> box ((float) boxX + 0.5f, (float) boxY + 0.5f,
                                      (float) (boxWidth + boxWidthAdjustment - 1), (float) (boxHeight - 1));
    g.setColour (juce::Colour (0xf2d2d2d2));
    g.fillRoundedRectangle (box, 7.0f);
    g.setColour (juce::Colour (0x73969696));
    g.drawRoundedRectangle (box, 7.0f, 1.0f);
}

} // namespace trellis
