#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class PlinthVantaProcessor;

/** One element carries the plug-in's settings in the host's state, in preset files and on
    the clipboard; this class writes it and applies it to the processor's parameters. Loads
    suspend processing and set the parameters under the processor's callback lock.
    Message thread or the host's state threads, never the audio thread.
*/
class PlinthVantaState
{
public:
    explicit PlinthVantaState (PlinthVantaProcessor& owner) : processor (owner) {}

    std::unique_ptr<juce::XmlElement> createStateXml();
    void getStateInformation (juce::MemoryBlock& destData);
    void setStateInformation (const void* data, int sizeInBytes);

    /** Preset mode leaves "Bypass" and the locked parameters alone. Always true. */
    bool applyStateXml (const juce::XmlElement* state, bool presetMode);

    void loadPresetFile (const juce::File& file);
    /** An error text, empty when the file was written and verified. */
    juce::String savePresetFile (const juce::File& file);
    void copyPresetToClipboard();
    void pastePresetFromClipboard();
    /** What a paste does with the clipboard's text. */
    void applyClipboardText (const juce::String& text);
    /** The Init preset's values become the current values and the defaults. */
    void loadInitPreset();

private:
    PlinthVantaProcessor& processor;
};
