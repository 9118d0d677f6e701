/*
 * Drives the notification overlay as a plug-in window would and checks its layout, icons, link
 * handling, closing and text. The fixture stacks a background, a badge and the overlay in one
 * parent component, and a stored switch decides whether news is read. Rows arrive either directly
 * through addNotification or through showNews, which pulls items from a feed, rebuilds the list,
 * updates the badge and shows the window. Direct tests add rows before calling showWindow; the
 * last test swaps the fake feed for the real one, backed by a news file on disk.
 */
#include "OverlayTestSupport.h"

#include "trellis/audio/GlobalSettings.h"
#include "trellis/audio/PluginNotifications.h"
#include "trellis/gui/NotificationWindow.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <gtest/gtest.h>

using trellis::NotificationList;
using trellis::NotificationWindow;

namespace
{
struct FakeFeed : public trellis::NotificationFeed
{
    // Hands out a copy and keeps the items, so a second showNews call gets the same news unless
    // the test edits the list in between.
    juce::Array<trellis::NotificationItem> takeItemsAndClearNewFlag() override
    {
        ++takes;
        return items;
    }

    juce::Array<trellis::NotificationItem> items;
    // Lets a test prove that the feed was left alone (0) or asked exactly once (1).
    int takes = 0;
};

/** The plug-in window's area with the overlay over it, anchored where the top bar puts it. */
class NotificationWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin.setLookAndFeel (&lookAndFeel);
        plugin.setSize (480, 460);
        // Children paint in the order they are added, so the overlay has to come last to lie over
        // the badge and the background.
        plugin.addAndMakeVisible (background);
        background.setBounds (plugin.getLocalBounds());
        plugin.addAndMakeVisible (badge);
        badge.setBounds (396, 10, 10, 20);
        // Added without being made visible: the overlay stays hidden until showWindow or showNews
        // brings it up.
        plugin.addChildComponent (overlay);
        overlay.setBounds (plugin.getLocalBounds());
        overlay.setAnchor (403, 16);
        // Gives the parent a native peer, without which JUCE counts neither it nor its children as
        // showing.
        plugin.addToDesktop (0);
        plugin.setVisible (true);
        // The switch lives in stored settings, so each test writes it afresh rather than
        // inheriting what an earlier one saved.
        setNotificationsSwitch (true);
    }

    void TearDown() override
    {
        plugin.removeFromDesktop();
        plugin.setLookAndFeel (nullptr);
    }

    // Writes through an instance of its own, not the settings member. The tests thereby also rely
    // on showNews noticing a change stored after that member was constructed.
    void setNotificationsSwitch (bool on)
    {
        GlobalSettings writer;
        writer.reloadMakerSettings();
        writer.setMakerInt ("BM-pn1", on ? 1 : 0);
        writer.saveMakerSettings();
    }

    // Numbers the titles from 1 and uses the link "#", which does not open, and the type "status",
    // which selects icon 1.
    void addRows (int count)
    {
        for (int i = 0; i < count; ++i)
            overlay.addNotification ("Title " + juce::String (i + 1), "Message", "#", "status");
    }

    /** Once the fades are over. */
    void picture (const juce::String& name)
    {
        if (overlaytest::picturesAreWanted())
            overlaytest::savePicture (overlaytest::settledSnapshot (plugin), name);
    }

    // Serves the saved pictures only; no expectation looks at its pixels.
    struct Background : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff2c2c2d));
            g.setColour (juce::Colour (0xff232323));
            g.fillRoundedRectangle (379.0f, 9.0f, 92.0f, 29.0f, 3.0f);
            g.fillRoundedRectangle (139.0f, 9.0f, 238.0f, 29.0f, 3.0f);
            g.setColour (juce::Colour (0xffd2d2d2));
            g.setFont (27.0f);
            g.drawText ("VANTA", 39, 0, 150, 46, juce::Justification::centredLeft);
            g.fillEllipse (387.0f, 16.0f, 14.0f, 14.0f);
            g.setColour (juce::Colour (0xff3a3a3b));
            g.fillRoundedRectangle (20.0f, 70.0f, 440.0f, 370.0f, 6.0f);
        }
    };

    // Members are destroyed in reverse order, so the look-and-feel outlives the components using
    // it, and the children go before their parent.
    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Component plugin;
    Background background;
    trellis::TrellisTopNotificationAmount badge;
    NotificationWindow overlay;
    GlobalSettings settings;
    FakeFeed feed;
};
} // namespace

TEST_F (NotificationWindowTest, SizesTheBoxForItsRows)
{
    // The box shows at most two rows of 64 pixels plus 2: 64 + 2 = 66 for one, 128 + 2 = 130 from
    // two upwards. From the third row the scroll bar comes on and the painted width grows by 10.
    const struct
    {
        int rows, boxHeight, paintedWidth;
        bool scrollBar;
    } cases[] = {
        { 1, 66, 289, false },
        { 2, 130, 289, false },
        { 3, 130, 299, true },
        { 12, 130, 299, true },
    };

    for (const auto& c : cases)
    {
        // Rows accumulate until cleared; without this the second case would hold 1 + 2 = 3 rows.
        overlay.clearNotifications();
        addRows (c.rows);
        overlay.showWindow();

        // The box hangs from the anchor (403, 16): its right edge is 103 + 300 = 403 and its top
        // is 16 + 24 = 40.
        EXPECT_EQ (overlay.getBoxBounds(), juce::Rectangle<int> (103, 40, 300, c.boxHeight)) << c.rows;
        EXPECT_EQ (overlay.getPaintedBoxWidth(), c.paintedWidth) << c.rows;
        // Inset by 4 at the left, top and bottom but by 2 at the right, where 107 + 294 = 401.
        EXPECT_EQ (overlay.getViewport().getBounds(), juce::Rectangle<int> (107, 44, 294, c.boxHeight - 8)) << c.rows;
        // This reports whether the bar is enabled, not whether the content overflows: a single
        // 64-pixel row is taller than its 58-pixel view, yet the bar stays off.
        EXPECT_EQ (overlay.getViewport().isVerticalScrollBarShown(), c.scrollBar) << c.rows;
        EXPECT_FALSE (overlay.getViewport().isHorizontalScrollBarShown()) << c.rows;
        EXPECT_EQ (overlay.getList().getBounds(), juce::Rectangle<int> (0, 0, 282, c.rows * 64)) << c.rows;

        for (int i = 0; i < c.rows; ++i)
        {
            EXPECT_EQ (overlay.getList().getEntry (i)->getBounds(), juce::Rectangle<int> (0, i * 64, 282, 64));
            // Only the bottom row may carry the flag, so it must not linger on a row that others
            // were added below.
            EXPECT_EQ (overlay.getList().getEntry (i)->isLast, i == c.rows - 1);
        }
    }

    // the third row is reached by scrolling
    overlay.clearNotifications();
    addRows (3);
    overlay.showWindow();
    // A position far past the end is clamped to the furthest one that still fills the view: 192 -
    // 122 = 70.
    overlay.getViewport().setViewPosition (0, 1000);
    EXPECT_EQ (overlay.getViewport().getViewPositionY(), 3 * 64 - overlay.getViewport().getViewHeight());
}

TEST_F (NotificationWindowTest, ChoosesTheIconByTheTypeWord)
{
    // The word may stand anywhere in the type and case matters, so "UPDATE" falls through to icon
    // 2. "status-update" shows that "update" takes precedence even when "status" stands before it.
    const struct
    {
        const char* type;
        int icon;
    } cases[] = {
        { "update-notify-130", 0 },
        { "status", 1 },
        { "status-update", 0 },  // the first word wins
        { "news-42", 2 },
        { "", 2 },
        { "UPDATE", 2 },
    };

    for (const auto& c : cases)
    {
        overlay.clearNotifications();
        overlay.addNotification ("Title", "Message", "#", c.type);
        const auto* row = overlay.getList().getEntry (0);

        EXPECT_EQ (row->getIconKind(), c.icon) << c.type;
        // Asserted rather than expected, because the lines below dereference the icon.
        ASSERT_NE (row->getIcon(), nullptr) << c.type;
        EXPECT_EQ (row->getIcon()->getParentComponent(), row);
        // fitted into (5, 5, 15, 15), centred, its proportions kept
        const auto area = row->getIcon()->getDrawableBounds().transformedBy (row->getIcon()->getTransform());
        EXPECT_TRUE (juce::Rectangle<float> (5.0f, 5.0f, 15.0f, 15.0f).expanded (0.01f).contains (area)) << c.type;
        // The longer side has to fill the 15 pixels, which rules out an icon that lies inside the
        // area but is drawn too small.
        EXPECT_NEAR (juce::jmax (area.getWidth(), area.getHeight()), 15.0f, 0.01f) << c.type;
        EXPECT_NEAR (area.getCentreX(), 12.5f, 0.01f) << c.type;
    }
}

TEST_F (NotificationWindowTest, OpensOnlyWebLinksAndStaysOpen)
{
    // Declared before the replacement that refers to it, so the real launcher is back in place
    // before this one is destroyed.
    overlaytest::RecordingLauncher launcher;
    const trellis::DesktopLauncher::ScopedReplacement useLauncher (launcher);

    const struct
    {
        const char* link;
        bool opens;
    } cases[] = {
        { "https://www.brightmoss.example/account/?source=pni", true },
        { "http://brightmoss.example/news", true },
        { "#", false },
        { "", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "https://", false },
    };

    overlay.clearNotifications();

    for (const auto& c : cases)
        overlay.addNotification ("Title", "Message", c.link, "news");

    overlay.showWindow();
    juce::StringArray expected;

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto& row = *overlay.getList().getEntry (i);
        EXPECT_EQ (row.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), cases[i].opens)
            << cases[i].link;
        // Calling the handler directly also reaches the rows that lie below the visible part of
        // the list.
        row.mouseDown (overlaytest::pressAt (row, { 100.0f, 20.0f }));

        if (cases[i].opens)
            expected.add (cases[i].link);
    }

    // Compares order and number too, so a refused link that got through or an address opened twice
    // would fail here.
    EXPECT_EQ (launcher.addresses, expected);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (launcher.folders.isEmpty());
}

TEST_F (NotificationWindowTest, APressOnTheOverlayClosesIt)
{
    addRows (1);
    overlay.showWindow();
    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return overlay.getAlpha() == 1.0f; }));
    picture ("notifications-one-row");

    // The point is well below the one-row box, which ends at y = 40 + 66 = 106. Visibility is
    // checked without running the message loop, so hiding has to take effect at once.
    overlay.mouseDown (overlaytest::pressAt (overlay, { 20.0f, 300.0f }));
    EXPECT_FALSE (overlay.isVisible());

    // a second showing starts afresh
    overlay.showWindow();
    EXPECT_TRUE (overlay.isVisible());
    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return overlay.getAlpha() == 1.0f; }));
    // Inside the box, which starts at (103, 40), but outside the viewport, which starts at (107,
    // 44); the press therefore belongs to the overlay and not to a row.
    overlay.mouseDown (overlaytest::pressAt (overlay, { 105.0f, 42.0f }));  // the box's margin
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (NotificationWindowTest, ShowsTheNewsAndClearsTheBadge)
{
    feed.items.add ({ "New Version Available: v.1.3.0", "Log in to your account to download the new version.",
                      "https://www.brightmoss.example/account/?source=pni", "update-notify-130" });
    feed.items.add ({ "Winter sale", "Every plug-in at half price until the end of the year: have a look at our shop.",
                      "https://www.brightmoss.example/shop", "news-7" });
    feed.items.add ({ "All quiet", "Nothing else to report.", "#", "status" });
    badge.setAmount (1);

    overlay.showNews (settings, feed, badge);

    EXPECT_EQ (feed.takes, 1);
    ASSERT_EQ (overlay.getList().getNumEntries(), 3);
    EXPECT_EQ (overlay.getList().getEntry (0)->getText().getText(),
               "New Version Available: v.1.3.0\nLog in to your account to download the new version.\n");
    EXPECT_EQ (overlay.getList().getEntry (1)->getIconKind(), 2);
    EXPECT_EQ (badge.getAmount(), 0);
    EXPECT_TRUE (overlay.isVisible());

    // Entering the row by hand puts it in its hover state for the picture.
    overlay.getList().getEntry (1)->mouseEnter (overlaytest::pressAt (*overlay.getList().getEntry (1), { 10.0f, 10.0f }));
    picture ("notifications-three-rows-hover");

    // each press rebuilds the rows from scratch
    feed.items.removeRange (1, 2);
    overlay.showNews (settings, feed, badge);
    EXPECT_EQ (overlay.getList().getNumEntries(), 1);
}

TEST_F (NotificationWindowTest, ShowsPlaceholdersWhenSwitchedOffOrWithoutNews)
{
    // switched off: the news is not read, and the badge keeps its count
    setNotificationsSwitch (false);
    // There is news waiting and a count on the badge, so a feed that was read or a badge that was
    // cleared would show up below.
    feed.items.add ({ "New Version Available: v.1.3.0", "Log in.", "https://brightmoss.example", "update-notify-130" });
    badge.setAmount (1);

    overlay.showNews (settings, feed, badge);

    EXPECT_EQ (feed.takes, 0);
    EXPECT_EQ (badge.getAmount(), 1);
    ASSERT_EQ (overlay.getList().getNumEntries(), 1);
    EXPECT_EQ (overlay.getList().getEntry (0)->getText().getText(),
               "Notifications disabled\nSwitch them on in the options menu to see the latest news\n");
    EXPECT_EQ (overlay.getList().getEntry (0)->getIconKind(), 1);
    EXPECT_FALSE (overlay.getList().getEntry (0)->hasLink());
    picture ("notifications-switched-off");

    // on, and nothing to tell
    setNotificationsSwitch (true);
    feed.items.clear();
    overlay.showNews (settings, feed, badge);

    // An empty feed is still asked, and the badge is cleared even though there was nothing to
    // list.
    EXPECT_EQ (feed.takes, 1);
    EXPECT_EQ (badge.getAmount(), 0);
    ASSERT_EQ (overlay.getList().getNumEntries(), 1);
    EXPECT_EQ (overlay.getList().getEntry (0)->getText().getText(),
               "No news today\nYou are up to date; new versions will appear here\n");
    EXPECT_EQ (overlay.getBoxBounds().getHeight(), 66);
}

TEST_F (NotificationWindowTest, SurvivesEmptyHugeAndMalformedEntries)
{
    const auto huge = juce::String::repeatedString ("very long news ", 70000);  // about 1 MB
    juce::String controls;

    // Starts at 1 because a zero character would end the string; the range includes tab and both
    // line-break characters.
    for (juce::juce_wchar c = 1; c < 32; ++c)
        controls += juce::String::charToString (c);

    feed.items.add ({ "", "", "", "" });
    feed.items.add ({ huge, huge, "https://brightmoss.example/" + huge.removeCharacters (" "), huge });
    // The bytes go through CharPointer_UTF8 because a plain char literal given to juce::String is
    // expected to be ASCII.
    feed.items.add ({ controls, juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd\xe2\x80\xae reversed \xf0\x9f\x8e\xb5")),
                      "https://brightmoss.example/\r\nX: y", controls });
    feed.items.add ({ "<b>&amp;</b>", "%s %n %x", "javascript:alert(1)", "update" });

    overlay.showNews (settings, feed, badge);

    ASSERT_EQ (overlay.getList().getNumEntries(), 4);
    // Title and message together come to over two million characters, so the row has to shorten
    // them before laying out its text.
    EXPECT_LT (overlay.getList().getEntry (1)->getText().getText().length(), 1100);
    // The address begins like a valid one, but the line break inside it is enough to have it
    // refused.
    EXPECT_FALSE (overlay.getList().getEntry (2)->hasLink());
    EXPECT_FALSE (overlay.getList().getEntry (3)->hasLink());

    // Forces the odd entries through painting even when no pictures are wanted.
    const auto image = plugin.createComponentSnapshot (plugin.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 480);
    picture ("notifications-odd-entries");
}

TEST_F (NotificationWindowTest, ReadsTheProcessorsNewsAndLowersItsFlag)
{
    GlobalSettings store;
    ASSERT_TRUE (store.getNewsFile().getParentDirectory().createDirectory());
    // The nid holds the word "update", and the row built from this file is expected to show icon
    // 0.
    ASSERT_TRUE (store.getNewsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BRIGHTMOSS_NEWS_V1 version=\"1.3.0\" nid=\"update-notify-130\"/>\n"));

    trellis::PluginNotifications news ("PlinthVanta", "1.2.0");
    news.parseNotificationFile();
    ASSERT_EQ (news.hasNewNotification(), 1);
    badge.setAmount (news.hasNewNotification());

    trellis::PluginNotificationsFeed newsFeed (news);
    overlay.showNews (settings, newsFeed, badge);

    // Taking the news lowers the flag but keeps the notification itself, so the count below is
    // still 1.
    EXPECT_EQ (news.hasNewNotification(), 0);
    EXPECT_EQ (news.getNumNotifications(), 1);
    ASSERT_EQ (overlay.getList().getNumEntries(), 1);
    EXPECT_EQ (overlay.getList().getEntry (0)->getIconKind(), 0);
    EXPECT_EQ (badge.getAmount(), 0);
    // The file is in the shared settings location, so it is removed to keep it from turning up as
    // news elsewhere.
    store.getNewsFile().deleteFile();
}
