#pragma once

#include "trellis/audio/GlobalSettings.h"
#include "trellis/gui/PresetTree.h"
#include "trellis/gui/PresetTreeScanner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace trellis
{

/** The preset box: a label with the current preset's name that opens a menu of every
    "*.brp" file under the presets folder, one sub-menu per sub-folder, followed by
    "Open presets folder".

    Presets are numbered 1, 2, 3 ... in the order of a depth-first scan: at every level
    sub-folders come first, then the level's own presets, each level sorted by file name
    in natural order (Preset 9 before preset 10). Item k's path is entry k - 1 of the path
    list. A symbolic link to a folder is followed, but no folder is listed twice, so a link
    loop ends at the folder already visited. The list holds at most 99998 presets, so no
    preset shares the id of "Open presets folder". The scan is bounded (PresetTree): a
    folder it did not read is listed with a note that says why.

    The folder is read on a thread of its own (PresetTreeScanner). A call that lists again
    waits for the new list for at most listingWaitMilliseconds, and not at all once a scan
    of the tree has taken longer than that; otherwise it carries on with the list it has,
    which the new one replaces when it is ready. The current preset keeps its path across
    the change. Until the first list is ready, Prev and Next do nothing.

    A change message tells listeners that the user chose the current preset. Paths use the
    platform's separator throughout. Message thread only.
*/
class ComboboxSubmenu : public juce::Component,
                        public juce::ChangeBroadcaster,
                        private juce::Timer
{
public:
    static constexpr int openPresetsFolderId = 99999;
    static constexpr int maximumPresets = openPresetsFolderId - 1;
    static constexpr int deferredRebuildMilliseconds = 1000;
    static constexpr int listingWaitMilliseconds = 100;

    /** The id of the greyed notes that say a folder was not read. */
    static constexpr int noteItemId = 100000;

    ComboboxSubmenu();
    ~ComboboxSubmenu() override;

    /** Shows a preset and makes it current without telling listeners. "Init" shows "Init"
        and leaves no preset current, so nothing acts on a listed file in its name. */
    void setCurrentPreset (const juce::String& path, bool textOnly, bool rebuildFirst);

    /** Shows no name and leaves no preset current, as for "Init" (after the current preset
        was deleted, say). Tells no listener. */
    void clearCurrentPreset();

    /** Makes a preset current and tells listeners; openPresetsFolderId shows the folder. */
    void selectItem (int itemId);

    /** The next preset, wrapping to the first, and tells listeners. */
    void selectNext();

    /** The previous preset, wrapping to the last, and tells listeners. With no preset
        current (Init shown, or a file that is not listed) it starts from the first. */
    void selectPrevious();

    /** At once, or deferred: the current preset is dropped now and the list rebuilt one
        second later (after a delete). An immediate rebuild keeps the current preset when
        its file is still listed. */
    void rebuildMenu (bool deferred);

    /** The bounds of the folder scan, for the next rebuild. */
    void setScanLimits (const PresetTree::Limits& limits) { scanLimits = limits; }

    /** How long a call that lists again waits for the new list (listingWaitMilliseconds
        unless set). With 0 it does not wait: a new list is taken only when the message that
        announces it is handled. */
    void setListingWait (int milliseconds) { listingWait = milliseconds; }

    /** A newer list than the one shown is being read. */
    bool isReadingList() const { return scanner->getLatestRequest() > appliedRequest; }

    /** The first bound that cut the shown list short, or none. */
    PresetTree::Cut getListingCut() const noexcept { return listingCut; }

    /** The menu's folders and presets for a scanned tree, without ticks or the items that
        follow the presets. Safe on any thread. */
    static juce::PopupMenu makeMenu (const PresetTree& tree);

    /** The current preset's path, or an empty text when none is current. */
    juce::String getSelectedPath() const;

    int getCurrentItemId() const noexcept { return currentItemId; }
    int getNextItemId() const noexcept { return nextItemId; }
    const juce::StringArray& getPresetPaths() const noexcept { return presetPaths; }
    const juce::PopupMenu& getMenu() const noexcept { return menu; }
    const juce::Label& getLabel() const noexcept { return label; }
    bool isMenuBuilt() const noexcept { return menuBuilt; }

    /** The name shown for a preset path: its file name without the extension. */
    static juce::String getDisplayName (const juce::String& path);

    /** The sort rule: natural order of the file names, ignoring case (PresetNameOrder). */
    static int compareByFileName (const juce::String& first, const juce::String& second);

    /** Opens the menu as a click on the box does. */
    void showMenu();

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void timerCallback() override;
    int requestListing();
    void listNow (bool fresh);
    void takeListing();
    void applyListing (PresetTreeScanner::Listing listing);
    void updateTicks();
    void menuCallback (int result, int shownListing);
    void revealPresetsFolder();
    void selectPath (int itemId);

    bool menuBuilt = false;
    juce::Label label;
    juce::PopupMenu menu;
    juce::StringArray presetPaths;
    int nextItemId = 1;
    int currentItemId = 0;
    int tickedItemId = 0;
    GlobalSettings settings;

    PresetTree::Limits scanLimits;
    int listingWait = listingWaitMilliseconds;
    PresetTree::Cut listingCut = PresetTree::Cut::none;
    int listingsApplied = 0;
    int appliedRequest = 0;
    double lastScanMilliseconds = 0;

    // a preset made current while its list was being read, found again in that list
    juce::String pendingPath;
    int pendingRequest = 0;

    // the paths of the menu last shown, so that its answer names what the user saw
    juce::StringArray shownPaths;

    // last: it stops its thread before anything it reports to goes
    std::unique_ptr<PresetTreeScanner> scanner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};

} // namespace trellis
