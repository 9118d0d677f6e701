#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The maker's data folder tree and the two settings files: one shared by all of the
    maker's plug-ins on the machine, one for this plug-in.

    Each file holds one element whose attributes are the settings, sorted by name. Every
    instance keeps its own parsed copy; instances meet only in the files, so a writer
    reloads a file before it sets and saves. Paths are computed afresh on every call.
    No lock: each instance belongs to its owner's thread.
*/
class GlobalSettings
{
public:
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
    /** True when the file was written. */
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
    static std::unique_ptr<juce::XmlElement> loadSettingsFile (const juce::File& file, const juce::String& rootTag);
    static void keepSorted (std::unique_ptr<juce::XmlElement>& element, bool keyWasNew);

    juce::XmlElement& plugin();
    juce::XmlElement& maker();

    std::unique_ptr<juce::XmlElement> pluginSettings;
    std::unique_ptr<juce::XmlElement> makerSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSettings)
};
