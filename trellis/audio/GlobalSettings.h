#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The maker's data folder tree and the two settings files: one shared by all of the
    maker's plug-ins on the machine, one for this plug-in.

    Each file holds one element whose attributes are the settings, sorted by name. Every
    instance keeps its own parsed copy; instances meet only in the files, so a writer
    reloads a file before it sets and saves. Paths are computed afresh on every call.
    No lock: each instance belongs to its owner's thread.

    A file is replaced only when it was read whole, or held nothing but blanks. One that
    exists but cannot be (a named pipe or other file that is not a regular one, a file
    past maxFileBytes, one that cannot be opened, or text the guarded parser refuses or
    finds cut short) is left exactly as it is: its reads give what could be read of it, or
    the defaults, and changes stay in memory, since what it held may be other products'
    settings that a rewrite would lose.
*/
class GlobalSettings
{
public:
    /** The longest settings file that is read. Ours hold a few hundred bytes; the
        maker-wide file is shared with the maker's other products, which may keep more. */
    static constexpr size_t maxFileBytes = 256 * 1024;

    GlobalSettings();
    ~GlobalSettings();

    juce::File getDataFolder() const;
    juce::File getSettingsFolder() const;
    juce::File getTempFolder() const;
    juce::File getNewsFolder() const;
    juce::File getPresetsFolder() const;
    juce::File getMakerSettingsFile() const;
    juce::File getPluginSettingsFile() const;
    juce::File getNewsFile() const;
    juce::File getModuleFile() const;

    /** Re-reads the file; never returns null. */
    juce::XmlElement* reloadMakerSettings();
    juce::XmlElement* reloadPluginSettings();

    bool getMakerBool (const juce::String& key, bool defaultValue);
    void setMakerInt (const juce::String& key, int value);
    void saveMakerSettings();

    double getPluginDouble (const juce::String& key, double defaultValue);
    bool getPluginBool (const juce::String& key, bool defaultValue);
    void setPluginDouble (const juce::String& key, double value);
    void setPluginInt (const juce::String& key, int value);
    /** True when the file was written; false, with the file as it was, when it failed or
        when the file is one that is left alone. */
    bool savePluginSettings();

    juce::String getMakerRootTag() const;
    juce::String getPluginRootTag() const;

    /** A link resolves to its target; a missing folder is created (failure ignored). */
    static juce::File resolveAndCreateFolder (const juce::File& folder);

    /** A copy with the same tag and attributes in case-insensitive name order (names equal
        but for case in the order they came), without child elements or text; a name that
        occurs twice keeps its first value. n log n in the number of attributes. */
    static std::unique_ptr<juce::XmlElement> sortAttributesByName (const juce::XmlElement& source);

    /** The written form: XML declaration, lines wrapped at 60, "\r\n" line ends. */
    static juce::XmlElement::TextFormat fileFormat();

    /** Replaces the file through a temporary beside it (AtomicFileWriter): false, with the
        old file as it was, when any of it could not be written. */
    static bool writeElement (const juce::XmlElement& element, const juce::File& file);

    const juce::String productName;
    const juce::String makerName;

private:
    struct LoadedFile
    {
        std::unique_ptr<juce::XmlElement> element;
        bool mayReplace = true;
    };

    static LoadedFile loadSettingsFile (const juce::File& file, const juce::String& rootTag);
    static void keepSorted (std::unique_ptr<juce::XmlElement>& element, bool keyWasNew);

    juce::XmlElement& plugin();
    juce::XmlElement& maker();

    std::unique_ptr<juce::XmlElement> pluginSettings;
    std::unique_ptr<juce::XmlElement> makerSettings;
    bool mayReplacePluginFile = true;
    bool mayReplaceMakerFile = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSettings)
};
