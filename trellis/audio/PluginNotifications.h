#pragma once

#include "trellis/audio/GlobalSettings.h"
#include "trellis/audio/NewsRequest.h"
#include "trellis/audio/NotificationItem.h"

#include <juce_core/juce_core.h>

namespace trellis
{

/** Asks the maker's news service whether a newer version of the product exists.

    checkForNotifications, at the end of the processor's construction, parses a cached
    answer that is fresh enough and starts one download on this object's own thread; the
    thread caches the answer in the news file and parses it again. Only a successful
    answer that is a well-formed news document, within a size and a time limit, replaces
    the cache: anything else leaves the last good news in place. A parse makes at most
    one item, and raises the "new" flag when the item's identifier carries the marker.
    Nothing records which items were seen: only the editor lowers the flag. Destroying
    the object cancels a download in progress.

    The items and the flag are guarded by itemLock, which is never held during file or
    network access.
*/
class PluginNotifications : public juce::Thread
{
public:
    /** localVersion is the version this build announces itself as: only a later one in the
        news makes an item. */
    PluginNotifications (const juce::String& productIdentifier, const juce::String& localVersion);

    /** Cancels a running download and waits for the thread, which then ends at once. */
    ~PluginNotifications() override;

    /** Called once, on the thread that constructs the processor. */
    void checkForNotifications();

    /** Rebuilds the items from the news file. */
    void parseNotificationFile();

    /** True when remote is a later dotted version than local; parts are compared as numbers. */
    static bool isNewerVersion (const juce::String& remote, const juce::String& local);

    /** Base address + product identifier + ".brn". */
    juce::String getRequestAddress() const;

    // Editor side, each under itemLock.
    juce::Array<NotificationItem> getNotificationItems() const;
    int getNumNotifications() const;
    int hasNewNotification() const;
    void clearNewNotificationFlag();
    /** The items, with the flag lowered in the same hold of itemLock, so that a download
        finishing meanwhile cannot slip an item in unseen and unflagged. */
    juce::Array<NotificationItem> takeNotificationItems();

    /** Replaces the service's base address for every object in the process (tests point
        it at a server of their own; an empty text restores the service). While the
        environment variable PLINTH_TEST_ISOLATED is set, the service itself is never
        asked: without a replacement address no check runs at all. */
    static void setBaseAddressForTesting (const juce::String& baseAddress);

    /** Replaces the time that a download may take, connection and answer together, for
        every object in the process (a value of 0 or less restores the default). */
    static void setTimeLimitForTesting (int milliseconds);

private:
    void run() override;

    static juce::String getBaseAddress();
    static bool isFresh (const juce::File& newsFile);
    bool writeNewsFile (const juce::String& text);

    const juce::String productIdentifier;
    const juce::String localVersion;
    int newNotification = 0;
    GlobalSettings settings;
    juce::Array<NotificationItem> items;
    juce::CriticalSection itemLock;
    NewsRequest request; // used by the thread, cancelled by the destructor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};

} // namespace trellis
