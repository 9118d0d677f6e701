#include "trellis/gui/ComboboxSubmenu.h"

#include "trellis/gui/DesktopLauncher.h"
#include "trellis/gui/PresetNameOrder.h"

#include <cstring>
#include <string_view>

namespace trellis
{
namespace
{
const juce::juce_wchar separator = juce::File::getSeparatorChar();

/** The text after the last separator, as bytes: the framework's own search would misread a
    path that is not valid UTF-8. */
std::string_view fileNameOf (const juce::String& path)
{
    const std::string_view whole { path.toRawUTF8(), std::strlen (path.toRawUTF8()) };
    const auto last = whole.find_last_of ((char) separator);
    return last == std::string_view::npos ? whole : whole.substr (last + 1);
}

juce::String noteFor (PresetTree::Cut cut)
{
    switch (cut)
    {
        case PresetTree::Cut::tooDeep:        return TRANS ("Nested too deeply to list");
        case PresetTree::Cut::tooManyEntries: return TRANS ("Too many files to list");
        case PresetTree::Cut::tooSlow:        return TRANS ("Too slow to read");
        case PresetTree::Cut::none:           break;
    }

    return {};
}

void addFolder (juce::PopupMenu& target, const PresetTree::Folder& folder, const juce::StringArray& paths)
{
    for (const auto& sub : folder.folders)
    {
        juce::PopupMenu subMenu;

        if (sub.unread != PresetTree::Cut::none)
            subMenu.addItem (ComboboxSubmenu::noteItemId, noteFor (sub.unread), false, false);
        else
            addFolder (subMenu, sub, paths);

        // a folder without presets is shown, greyed
        juce::PopupMenu::Item item (sub.name);
        item.isEnabled = subMenu.getNumItems() > 0;
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (subMenu));
        target.addItem (std::move (item));
    }

    for (int i = folder.firstPreset; i < folder.firstPreset + folder.numPresets; ++i)
        target.addItem (i + 1, ComboboxSubmenu::getDisplayName (paths[i]), true, false);
}
} // namespace

juce::PopupMenu ComboboxSubmenu::makeMenu (const PresetTree& tree)
{
    juce::PopupMenu made;
    addFolder (made, tree.root, tree.paths);

    if (tree.root.unread != PresetTree::Cut::none)
        made.addItem (noteItemId, noteFor (tree.root.unread), false, false);
    else if (tree.cut != PresetTree::Cut::none)
        made.addItem (noteItemId, TRANS ("Some folders are not listed in full"), false, false);

    return made;
}

ComboboxSubmenu::ComboboxSubmenu()
    : scanner (std::make_unique<PresetTreeScanner> (&ComboboxSubmenu::makeMenu, [this] { takeListing(); }))
{
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (14.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    menu.setLookAndFeel (&getLookAndFeel());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    stopTimer();
    scanner.reset();
}

juce::String ComboboxSubmenu::getDisplayName (const juce::String& path)
{
    const auto lastSeparator = path.lastIndexOfChar (separator);
    const auto lastDot = path.lastIndexOfChar ('.');

    if (lastSeparator + 1 < lastDot)
        return path.substring (lastSeparator + 1, lastDot);

    return path.substring (lastSeparator + 1);
}

int ComboboxSubmenu::compareByFileName (const juce::String& first, const juce::String& second)
{
    return PresetNameOrder::compare (fileNameOf (first), fileNameOf (second));
}

void ComboboxSubmenu::setCurrentPreset (const juce::String& path, bool textOnly, bool rebuildFirst)
{
    if (rebuildFirst)
        listNow (true);

    if (textOnly)
    {
        label.setText (path, juce::dontSendNotification);
        return;
    }

    if (! menuBuilt && ! rebuildFirst)
        listNow (false);

    if (path == "Init")
    {
        // The Init preset is no listed file: with item 1 current, a save or a delete would
        // act on the first listed preset while the label says "Init".
        label.setText ("Init", juce::dontSendNotification);
        currentItemId = 0;
        pendingPath.clear();
        return;
    }

    auto nativePath = path;

    if (separator != '/')
        nativePath = nativePath.replaceCharacter ('/', separator);

    label.setText (getDisplayName (nativePath), juce::dontSendNotification);

    if (juce::File::isAbsolutePath (nativePath) && juce::File (nativePath).existsAsFile())
    {
        currentItemId = presetPaths.indexOf (nativePath) + 1;

        // a list still being read is where a file saved just now will be
        if (const auto latest = scanner->getLatestRequest(); latest > appliedRequest)
        {
            pendingPath = nativePath;
            pendingRequest = latest;
        }
        else
        {
            pendingPath.clear();
        }
    }
}

void ComboboxSubmenu::clearCurrentPreset()
{
    label.setText ({}, juce::dontSendNotification);
    currentItemId = 0;
    pendingPath.clear();
}

void ComboboxSubmenu::selectItem (int itemId)
{
    if (itemId == openPresetsFolderId)
    {
        revealPresetsFolder();
        return;
    }

    currentItemId = itemId;
    selectPath (itemId);
}

void ComboboxSubmenu::selectPath (int itemId)
{
    currentItemId = itemId;
    const auto path = getSelectedPath();
    setCurrentPreset (path, false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::selectNext()
{
    if (! menuBuilt)
    {
        listNow (false);

        // the first list is still being read: there is nothing to step through yet
        if (! menuBuilt)
            return;
    }

    const auto previous = currentItemId;
    auto next = previous + 1;
    juce::String path;

    if (next >= nextItemId)
    {
        next = 1;
        path = presetPaths[0];
    }
    else if (previous >= 0)
    {
        path = presetPaths[next - 1];
    }

    currentItemId = next;
    setCurrentPreset (path, false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::selectPrevious()
{
    if (! menuBuilt)
    {
        listNow (false);

        if (! menuBuilt)
            return;
    }

    auto number = currentItemId - 1;

    if (currentItemId == 0 && nextItemId > 1)
        number = 1;
    else if (number < 1)
        number = nextItemId - 1;

    selectItem (number);
}

void ComboboxSubmenu::rebuildMenu (bool deferred)
{
    if (! deferred)
    {
        listNow (true);
        return;
    }

    currentItemId = -1;
    pendingPath.clear();
    startTimer (deferredRebuildMilliseconds);
}

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    requestListing();
}

int ComboboxSubmenu::requestListing()
{
    return scanner->request (settings.getPresetsFolder(), scanLimits);
}

void ComboboxSubmenu::listNow (bool fresh)
{
    // a list that is already on its way does when any list will do
    const auto latest = scanner->getLatestRequest();
    const auto request = fresh || latest == 0 ? requestListing() : latest;

    // A tree whose last scan took longer than the wait would only hold every step for the
    // whole wait: the list shown stands until the new one comes. (A box told not to wait
    // takes its list only from the message that announces it.)
    const auto wait = menuBuilt && lastScanMilliseconds > listingWait ? 0 : listingWait;

    if (wait > 0 && scanner->waitForListing (request, wait))
        takeListing();
}

void ComboboxSubmenu::takeListing()
{
    if (auto listing = scanner->takeListing())
        applyListing (std::move (*listing));
}

void ComboboxSubmenu::applyListing (PresetTreeScanner::Listing listing)
{
    const auto currentPath = getSelectedPath();

    presetPaths = std::move (listing.tree.paths);
    nextItemId = presetPaths.size() + 1;
    listingCut = listing.tree.cut;

    menu = std::move (listing.menu);
    menu.addSeparator();
    menu.addItem (openPresetsFolderId, TRANS ("Open presets folder"), true, false);
    tickedItemId = 0;

    if (pendingPath.isNotEmpty() && listing.request >= pendingRequest)
    {
        currentItemId = presetPaths.indexOf (pendingPath) + 1;
        pendingPath.clear();
    }
    else if (currentPath.isNotEmpty())
    {
        currentItemId = presetPaths.indexOf (currentPath) + 1;
    }

    appliedRequest = listing.request;
    lastScanMilliseconds = listing.milliseconds;
    ++listingsApplied;
    menuBuilt = true;
    updateTicks();
}

void ComboboxSubmenu::updateTicks()
{
    const auto wanted = (currentItemId > 0 && currentItemId < nextItemId) ? currentItemId : 0;

    if (wanted == tickedItemId)
        return;

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu == nullptr && ! item.isSeparator && item.itemID > 0 && item.itemID <= maximumPresets)
            item.isTicked = item.itemID == wanted;
    }

    tickedItemId = wanted;
}

juce::String ComboboxSubmenu::getSelectedPath() const
{
    if (currentItemId > 0 && currentItemId < nextItemId)
        return presetPaths[currentItemId - 1];

    return {};
}

void ComboboxSubmenu::revealPresetsFolder()
{
    DesktopLauncher::get().showFolder (settings.getPresetsFolder());
}

void ComboboxSubmenu::showMenu()
{
    if (! menuBuilt)
        listNow (false);

    // the ticks are set as the menu is built: a preset made current since then (the one
    // shown when the window opened, or one stepped to) needs them moved
    updateTicks();

    juce::PopupMenu reading;

    if (! menuBuilt)
    {
        reading.addItem (noteItemId, TRANS ("Reading the presets folder..."), false, false);
        reading.addSeparator();
        reading.addItem (openPresetsFolderId, TRANS ("Open presets folder"), true, false);
    }

    auto& shown = menuBuilt ? menu : reading;
    shownPaths = presetPaths;

    // the box may have joined its window after it was built
    shown.setLookAndFeel (&getLookAndFeel());

    shown.showMenuAsync (juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (2)
                             .withStandardItemHeight (24),
                         [safeThis = juce::Component::SafePointer<ComboboxSubmenu> (this), shownListing = listingsApplied] (int result)
                         {
                             if (safeThis != nullptr)
                                 safeThis->menuCallback (result, shownListing);
                         });
}

void ComboboxSubmenu::menuCallback (int result, int shownListing)
{
    if (result == 0)
        return;

    // a list that came in while the menu was open may number the chosen preset differently
    if (result != openPresetsFolderId && shownListing != listingsApplied)
    {
        if (! juce::isPositiveAndBelow (result - 1, shownPaths.size()))
            return;

        result = presetPaths.indexOf (shownPaths[result - 1]) + 1;

        if (result == 0)
            return;
    }

    selectItem (result);
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

void ComboboxSubmenu::resized()
{
    label.setBounds (getLocalBounds());
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}

} // namespace trellis
