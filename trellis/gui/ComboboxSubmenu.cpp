#include "trellis/gui/ComboboxSubmenu.h"

#include "trellis/gui/DesktopLauncher.h"
#include "trellis/gui/PresetNameOrder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace trellis
{
namespace
{
const juce::juce_wchar separator = juce::File::getSeparatorChar();

/** The folder's real location, so that two routes to one folder compare equal. */
juce::String realLocation (const juce::File& folder)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), error);

    if (error)
        return folder.getFullPathName();

    const auto text = real.u8string();
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text.c_str()), (int) text.size());
}

/** The text after the last separator, as bytes: the framework's own search would misread a
    path that is not valid UTF-8. */
std::string_view fileNameOf (const juce::String& path)
{
    const std::string_view whole { path.toRawUTF8(), std::strlen (path.toRawUTF8()) };
    const auto last = whole.find_last_of ((char) separator);
    return last == std::string_view::npos ? whole : whole.substr (last + 1);
}

std::vector<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& pattern)
{
    const auto found = folder.findChildFiles (whatToFind, false, pattern, juce::File::FollowSymlinks::yes);
    std::vector<juce::File> children (found.begin(), found.end());

    std::stable_sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
    {
        return ComboboxSubmenu::compareByFileName (a.getFullPathName(), b.getFullPathName()) < 0;
    });

    return children;
}
} // namespace

ComboboxSubmenu::ComboboxSubmenu()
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
        rebuildNow();

    if (textOnly)
    {
        label.setText (path, juce::dontSendNotification);
        return;
    }

    if (! menuBuilt)
        rebuildNow();

    if (path == "Init")
    {
        // The Init preset is no listed file: with item 1 current, a save or a delete would
        // act on the first listed preset while the label says "Init".
        label.setText ("Init", juce::dontSendNotification);
        currentItemId = 0;
        return;
    }

    auto nativePath = path;

    if (separator != '/')
        nativePath = nativePath.replaceCharacter ('/', separator);

    label.setText (getDisplayName (nativePath), juce::dontSendNotification);

    if (juce::File::isAbsolutePath (nativePath) && juce::File (nativePath).existsAsFile())
        currentItemId = presetPaths.indexOf (nativePath) + 1;
}

void ComboboxSubmenu::clearCurrentPreset()
{
    label.setText ({}, juce::dontSendNotification);
    currentItemId = 0;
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
        rebuildNow();
        return;
    }

    currentItemId = -1;
    startTimer (deferredRebuildMilliseconds);
}

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    rebuildNow();
}

void ComboboxSubmenu::rebuildNow()
{
    const auto currentPath = getSelectedPath();

    menu.clear();
    presetPaths.clear();
    nextItemId = 1;

    const auto root = settings.getPresetsFolder();
    juce::StringArray visited { realLocation (root) };

    addFolderToMenu (menu, root, visited, currentPath);
    addPresetFiles (menu, root, currentPath);

    menu.addSeparator();
    menu.addItem (openPresetsFolderId, TRANS ("Open presets folder"), true, false);

    if (currentPath.isNotEmpty())
        currentItemId = presetPaths.indexOf (currentPath) + 1;

    tickedItemId = currentPath.isNotEmpty() ? currentItemId : 0;
    menuBuilt = true;
}

void ComboboxSubmenu::addFolderToMenu (juce::PopupMenu& target, const juce::File& folder, juce::StringArray& visited,
                                       const juce::String& currentPath)
{
    for (auto entry : sortedChildren (folder, juce::File::findDirectories, "*"))
    {
        const auto linked = entry.getLinkedTarget();

        if (linked != entry && juce::File::isAbsolutePath (linked.getFullPathName()) && linked.isDirectory())
            entry = linked;

        if (! entry.isDirectory())
            continue;

        // A folder reached a second time (a link to a parent, or two links to one folder)
        // would list its presets again, or without end.
        const auto location = realLocation (entry);

        if (visited.contains (location))
            continue;

        visited.add (location);

        juce::PopupMenu subMenu;
        subMenu.setLookAndFeel (&getLookAndFeel());
        addFolderToMenu (subMenu, entry, visited, currentPath);
        addPresetFiles (subMenu, entry, currentPath);

        const auto& path = entry.getFullPathName();
        target.addSubMenu (path.fromLastOccurrenceOf (juce::String::charToString (separator), false, false),
                           subMenu, true);
    }
}

void ComboboxSubmenu::addPresetFiles (juce::PopupMenu& target, const juce::File& folder, const juce::String& currentPath)
{
    for (const auto& file : sortedChildren (folder, juce::File::findFiles, "*.brp"))
    {
        if (nextItemId > maximumPresets)
            return;

        const auto& path = file.getFullPathName();
        target.addItem (nextItemId++, getDisplayName (path), true, path == currentPath);
        presetPaths.add (path);
    }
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
    // The ticks are set as the menu is built: a preset made current since then (the one
    // shown when the window opened, or one stepped to) needs them built again.
    const auto wantedTick = (currentItemId > 0 && currentItemId < nextItemId) ? currentItemId : 0;

    if (! menuBuilt || wantedTick != tickedItemId)
        rebuildNow();

    // the box may have joined its window after it was built
    menu.setLookAndFeel (&getLookAndFeel());

    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withMinimumWidth (getWidth())
                            .withMaximumNumColumns (2)
                            .withStandardItemHeight (24),
                        [safeThis = juce::Component::SafePointer<ComboboxSubmenu> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->menuCallback (result);
                        });
}

void ComboboxSubmenu::menuCallback (int result)
{
    if (result != 0)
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
