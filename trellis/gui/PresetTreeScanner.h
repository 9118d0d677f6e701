#pragma once

#include "trellis/gui/PresetTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace trellis
{

/** Reads the presets folder on a thread of its own, so that no folder tree, however large
    or slow, holds the message thread.

    The message thread asks for a listing with request(); the thread scans and then builds
    the menu with the given function, both off the message thread. Requests made while a
    scan runs are served by one more scan after it, so every scan finishes and none is
    thrown away. A finished listing is picked up with takeListing(), either after
    waitForListing() or when onListed is called on the message thread.
*/
class PresetTreeScanner : private juce::Thread,
                          private juce::AsyncUpdater
{
public:
    struct Listing
    {
        PresetTree tree;
        juce::PopupMenu menu;
        int request = 0; ///< the newest request that this listing answers
        double milliseconds = 0; ///< how long the scan and the menu took
    };

    using MenuMaker = std::function<juce::PopupMenu (const PresetTree&)>;

    /** makeMenu runs on the scanning thread; onListed on the message thread. */
    PresetTreeScanner (MenuMaker makeMenu, std::function<void()> onListed);

    /** Ends a scan in progress and waits for the thread. */
    ~PresetTreeScanner() override;

    /** Asks for a listing of root; returns the request's number. Message thread. */
    int request (const juce::File& root, const PresetTree::Limits& limits);

    /** The number of the newest request. */
    int getLatestRequest() const;

    /** Waits until a listing that answers this request (or a later one) is finished, for at
        most the given time. True when there is one. */
    bool waitForListing (int requestNumber, int milliseconds);

    /** The newest finished listing not taken yet. */
    std::optional<Listing> takeListing();

private:
    void run() override;
    void handleAsyncUpdate() override;

    const MenuMaker makeMenu;
    const std::function<void()> onListed;

    mutable std::mutex lock;
    std::condition_variable changed;
    juce::File wantedRoot;
    PresetTree::Limits wantedLimits;
    int latestRequest = 0;
    int startedRequest = 0;
    int finishedRequest = 0;
    bool exiting = false;
    std::optional<Listing> finished;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeScanner)
};

} // namespace trellis
