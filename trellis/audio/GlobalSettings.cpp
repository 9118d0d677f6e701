/*
 * Keeps two sets of settings, one for the maker and one for the product, as XML elements whose
 * attributes are the keys. Each is loaded on first use, changed in memory by the setters and
 * written only by the save methods. Loading also records whether the file may be replaced, and
 * saving respects that, so a file that could not be fully understood is not overwritten. The
 * folder getters build on one another and create what is missing, so asking for a path can change
 * the disk.
 */
#include "trellis/audio/GlobalSettings.h"

#include "trellis/audio/AtomicFileWriter.h"
#include "trellis/audio/BoundedFileReader.h"
#include "trellis/audio/DataFolder.h"
#include "trellis/audio/ProductIdentity.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/audio/XmlText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const juce::String makerDisplayName { "Brightmoss" };
// The sub-paths and file names begin with a slash because they are appended directly to a folder's
// full path.
const juce::String settingsSubPath { "/Settings" };
const juce::String tempSubPath { "/Temp" };
const juce::String newsSubPath { "/News" };
const juce::String makerSettingsName { "/Brightmoss.brs" };
const juce::String settingsExtension { ".brs" };
const juce::String newsExtension { ".brn" };
const juce::String makerRootTag { "BRIGHTMOSS_GLOBAL_SETTINGS" };
const juce::String pluginRootTagSuffix { "_GLOBAL_SETTINGS" };
} // namespace

// Spaces are removed because the product name becomes part of file names and of an XML tag, which
// cannot contain one.
GlobalSettings::GlobalSettings()
    : productName (juce::String (trellis::productIdentity().name).removeCharacters (" ")),
      makerName (makerDisplayName.removeCharacters (" "))
{
}

GlobalSettings::~GlobalSettings() = default;

//==============================================================================
juce::File GlobalSettings::getDataFolder() const
{
    return resolveAndCreateFolder (juce::File (DataFolder::getCommonDocumentsPath() + "/" + makerName));
}

juce::File GlobalSettings::getSettingsFolder() const
{
    // Builds on the path getDataFolder returns, so a linked data folder is already resolved and
    // the parent is created before the child.
    return resolveAndCreateFolder (juce::File (getDataFolder().getFullPathName() + settingsSubPath));
}

juce::File GlobalSettings::getTempFolder() const
{
    return resolveAndCreateFolder (juce::File (getDataFolder().getFullPathName() + tempSubPath));
}

juce::File GlobalSettings::getNewsFolder() const
{
    return resolveAndCreateFolder (juce::File (getTempFolder().getFullPathName() + newsSubPath));
}

juce::File GlobalSettings::getPresetsFolder() const
{
    return resolveAndCreateFolder (juce::File (getDataFolder().getFullPathName() + TRELLIS_PROTECTED_LITERAL ("/Presets/") + productName));
}

juce::File GlobalSettings::getMakerSettingsFile() const
{
    return juce::File (getSettingsFolder().getFullPathName() + makerSettingsName);
}

juce::File GlobalSettings::getPluginSettingsFile() const
{
    return juce::File (getSettingsFolder().getFullPathName() + "/" + productName + settingsExtension);
}

juce::File GlobalSettings::getNewsFile() const
{
    return juce::File (getNewsFolder().getFullPathName() + "/" + productName + newsExtension);
}

juce::File GlobalSettings::getModuleFile() const
{
    // In a plug-in this is the plug-in's own binary, not the host program.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::String GlobalSettings::getMakerRootTag() const
{
    return makerRootTag;
}

juce::String GlobalSettings::getPluginRootTag() const
{
    return productName + pluginRootTagSuffix;
}

//==============================================================================
juce::File GlobalSettings::resolveAndCreateFolder (const juce::File& folder)
{
    auto resolved = folder;

    // The link is replaced by its target first, so a missing target is created where the link
    // points. Callers get the resolved path and should use that.
    if (resolved.isSymbolicLink())
        resolved = resolved.getLinkedTarget();

    // The result of the creation is not examined, so a returned folder is not guaranteed to exist.
    if (resolved.getFullPathName().isEmpty() || ! resolved.exists())
        resolved.createDirectory();

    return resolved;
}

// The result has the source's tag and attributes only; child elements and text are not carried
// over.
std::unique_ptr<juce::XmlElement> GlobalSettings::sortAttributesByName (const juce::XmlElement& source)
{
    // The framework's element finds an attribute by index or by name by walking its list
    // from the start, and adds one by walking to the end, so n of either cost n squared.
    // The attributes are taken off the front of a copy instead, and the sorted element is
    // built by the parser, which appends.
    juce::XmlElement remaining (source);
    std::vector<std::pair<juce::String, juce::String>> attributes;

    for (;;)
    {
        const auto name = remaining.getAttributeName (0);

        // An empty name is what the element returns for an index past its end, so the copy is used
        // up.
        if (name.isEmpty())
            break;

        attributes.emplace_back (name, remaining.getAttributeValue (0));
        remaining.removeAttribute (juce::Identifier (name));
    }

    // Names that differ only in case compare as equal here, and the stable sort leaves them in
    // their original order, which the choice of the first value below relies on.
    std::stable_sort (attributes.begin(), attributes.end(),
                      [] (const auto& a, const auto& b) { return a.first.compareIgnoreCase (b.first) < 0; });

    // a name given twice keeps its first value, as a lookup by name finds it; the two
    // stand among the names equal to them but for case
    std::vector<std::pair<juce::String, juce::String>> unique;
    unique.reserve (attributes.size());

    // Works on one run of names equal but for case at a time. For a, B, b, B the second run is B,
    // b, B; its last entry repeats the first exactly and is dropped, leaving a, B, b.
    for (size_t run = 0; run < attributes.size();)
    {
        auto end = run + 1;

        while (end < attributes.size() && attributes[end].first.equalsIgnoreCase (attributes[run].first))
            ++end;

        for (auto i = run; i < end; ++i)
        {
            auto seen = false;

            // This comparison does respect case, so "Gain" and "gain" both survive as separate
            // keys.
            for (auto j = run; j < i && ! seen; ++j)
                seen = attributes[j].first == attributes[i].first;

            if (! seen)
                unique.push_back (attributes[i]);
        }

        run = end;
    }

    juce::MemoryOutputStream text;
    text << "<" << source.getTagName();

    for (const auto& [name, value] : unique)
    {
        text << " " << name << "=\"";

        for (auto p = value.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            switch (c)
            {
                case '&': text << "&amp;"; break;
                case '"': text << "&quot;"; break;
                case '<': text << "&lt;"; break;
                case '>': text << "&gt;"; break;
                default:
                    // Control characters go out as numeric references, so a line break becomes
                    // &#10; and returns from the parser as part of the value.
                    if (c < 0x20)
                        text << "&#" << (int) c << ";";
                    else
                        text.appendUTF8Char (c);
            }
        }

        text << "\"";
    }

    text << "/>";

    auto sorted = juce::parseXML (text.toUTF8());

    // A matching count shows that the parser took in every attribute; a null or shorter result
    // goes to the slower way below.
    if (sorted != nullptr && sorted->getNumAttributes() == (int) unique.size())
        return sorted;

    // a tag or name that was set in the program and is no XML name: one at a time
    sorted = std::make_unique<juce::XmlElement> (source.getTagName());

    for (const auto& [name, value] : unique)
        sorted->setAttribute (name, value);

    return sorted;
}

juce::XmlElement::TextFormat GlobalSettings::fileFormat()
{
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = true;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

// Reduces the writer's result to success or failure; the text that says what went wrong is dropped
// here.
bool GlobalSettings::writeElement (const juce::XmlElement& element, const juce::File& file)
{
    return AtomicFileWriter::replaceWithXml (file, element, fileFormat()).wasOk();
}

//==============================================================================
GlobalSettings::LoadedFile GlobalSettings::loadSettingsFile (const juce::File& file, const juce::String& rootTag)
{
    LoadedFile loaded;
    const auto contents = BoundedFileReader::read (file, maxFileBytes);
    const auto text = contents.wasRead() ? BoundedFileReader::decodeText (contents.data) : std::nullopt;

    // nothing there, or nothing in it, is nothing to lose
    if (contents.outcome == BoundedFileReader::Outcome::missing || (text.has_value() && text->trim().isEmpty()))
    {
        // Leaves an empty file at the path, which the next load treats just like a missing one.
        if (contents.outcome == BoundedFileReader::Outcome::missing)
            file.create();

        loaded.element = std::make_unique<juce::XmlElement> (rootTag);
        return loaded;
    }

    // what could be read of it, and the file kept as it is unless that was all of it
    auto parsed = text.has_value() ? XmlText::parse (*text) : nullptr;
    // A text that parses but is not one complete element still supplies its values, yet may not be
    // replaced. A file that was unreadable, too large or held a zero character has no text, so it
    // gives an empty element and is also left alone.
    loaded.mayReplace = parsed != nullptr && XmlText::isOneCompleteElement (*text);
    loaded.element = parsed != nullptr ? sortAttributesByName (*parsed) : std::make_unique<juce::XmlElement> (rootTag);
    return loaded;
}

// Discards unsaved changes and destroys the previous element, so pointers and references obtained
// earlier become invalid.
juce::XmlElement* GlobalSettings::reloadMakerSettings()
{
    auto loaded = loadSettingsFile (getMakerSettingsFile(), getMakerRootTag());
    makerSettings = std::move (loaded.element);
    mayReplaceMakerFile = loaded.mayReplace;
    return makerSettings.get();
}

juce::XmlElement* GlobalSettings::reloadPluginSettings()
{
    auto loaded = loadSettingsFile (getPluginSettingsFile(), getPluginRootTag());
    pluginSettings = std::move (loaded.element);
    mayReplacePluginFile = loaded.mayReplace;
    return pluginSettings.get();
}

// The reference lasts until the next reload, or until a setter adds a new key, since keepSorted
// then swaps the element for another.
juce::XmlElement& GlobalSettings::maker()
{
    if (makerSettings == nullptr)
        reloadMakerSettings();

    return *makerSettings;
}

juce::XmlElement& GlobalSettings::plugin()
{
    if (pluginSettings == nullptr)
        reloadPluginSettings();

    return *pluginSettings;
}

void GlobalSettings::keepSorted (std::unique_ptr<juce::XmlElement>& element, bool keyWasNew)
{
    // Attributes stay in name order in memory, so a key set for the first time is written
    // in its place rather than at the end.
    if (keyWasNew)
        element = sortAttributesByName (*element);
}

//==============================================================================
bool GlobalSettings::getMakerBool (const juce::String& key, bool defaultValue)
{
    return maker().getBoolAttribute (key, defaultValue);
}

void GlobalSettings::setMakerInt (const juce::String& key, int value)
{
    // Must be asked before the value is set, as the key exists afterwards. The call to maker()
    // also loads the settings, so the pointer used on the next line is not null.
    const auto isNew = ! maker().hasAttribute (key);
    makerSettings->setAttribute (juce::Identifier (key), value);
    keepSorted (makerSettings, isNew);
}

void GlobalSettings::saveMakerSettings()
{
    // Loads the settings if nothing has yet, because mayReplaceMakerFile means something only
    // after a load. The caller is not told whether anything was written.
    const auto& element = maker();

    if (mayReplaceMakerFile)
        writeElement (element, getMakerSettingsFile());
}

double GlobalSettings::getPluginDouble (const juce::String& key, double defaultValue)
{
    const auto& element = plugin();
    // The default is for an absent key only: a key that is present but reads as NaN gives 0, not
    // the default.
    if (! element.hasAttribute (key))
        return defaultValue;

    // "nan" names no number and reads as 0, like any other text that is not one; an
    // infinity (also "1e400") is a number, which the readers' clamps bound.
    const auto value = XmlText::readDouble (element.getStringAttribute (key));
    return std::isnan (value) ? 0.0 : value;
}

bool GlobalSettings::getPluginBool (const juce::String& key, bool defaultValue)
{
    return plugin().getBoolAttribute (key, defaultValue);
}

void GlobalSettings::setPluginDouble (const juce::String& key, double value)
{
    const auto isNew = ! plugin().hasAttribute (key);
    pluginSettings->setAttribute (juce::Identifier (key), value);
    keepSorted (pluginSettings, isNew);
}

void GlobalSettings::setPluginInt (const juce::String& key, int value)
{
    const auto isNew = ! plugin().hasAttribute (key);
    pluginSettings->setAttribute (juce::Identifier (key), value);
    keepSorted (pluginSettings, isNew);
}

bool GlobalSettings::savePluginSettings()
{
    if (pluginSettings == nullptr)
        reloadPluginSettings();

    // False covers both a file that must be kept as it is and, below, a write that failed; the
    // changes remain in memory in either case.
    if (pluginSettings == nullptr || ! mayReplacePluginFile)
        return false;

    return writeElement (*pluginSettings, getPluginSettingsFile());
}
