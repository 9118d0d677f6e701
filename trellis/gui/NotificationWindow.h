#pragma once

#include "trellis/audio/GlobalSettings.h"
#include "trellis/gui/NotificationFeed.h"
#include "trellis/gui/NotificationList.h"
#include "trellis/gui/TrellisTopNotificationAmount.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** The notification list that drops down under the Notifications button: a dimmed overlay
    over the whole plug-in window with a rounded box of rows, hanging from an anchor (the
    box's right edge, and 24 pixels above its top). One row shows without a scroll bar,
    two fill the box, more scroll. A press anywhere outside the rows closes it with a short
    fade. The plug-in window adds it hidden over its whole area. Message thread only.
*/
class NotificationWindow : public juce::Component
{
public:
    static constexpr int fadeMilliseconds = 35;

    NotificationWindow();
    ~NotificationWindow() override;

    void addNotification (const juce::String& title, const juce::String& message, const juce::String& link,
                          const juce::String& type);
    void clearNotifications();
    void setAnchor (int x, int y);

    /** Sizes the box for its rows and fades the window in. */
    void showWindow();

    /** What the Notifications button does: the rows are rebuilt from the news (or from a
        placeholder when notifications are switched off in the maker-wide settings, or
        when there is no news) and the window shown. With notifications on, the badge goes
        to 0 and the news loses its "new" flag; switched off, both stay as they are. */
    void showNews (GlobalSettings& settings, NotificationFeed& news, TrellisTopNotificationAmount& badge);

    juce::Rectangle<int> getBoxBounds() const noexcept { return { boxX, boxY, boxWidth, boxHeight }; }
    /** The width of the box as painted: narrower when no scroll bar shows. */
    int getPaintedBoxWidth() const noexcept { return boxWidth + boxWidthAdjustment - 1; }
    NotificationList& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;
    int boxWidth = 300;
    int boxHeight = 72;
    int boxWidthAdjustment = 0;
    int boxX = 1, boxY = 1;
    int clickCount = 0;
    int closeThreshold = 1;
    int anchorX = 0, anchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};

} // namespace trellis
