#pragma once

#include "trellis/audio/PluginNotifications.h"
#include "trellis/audio/TrellisProcessor.h"

#include "plugin/ClickPlayer.h"
#include "plugin/PlinthVantaEngine.h"
#include "plugin/PlinthVantaParameters.h"
#include "plugin/PlinthVantaState.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// The editor kit's types that the processor only holds; the files that use them include
// their headers.
class SharedData;

namespace trellis
{
class TrellisLookAndFeel;
}

/** The plug-in's audio processor: the one object that every format client creates. It
    declares the buses, owns the twelve parameters, the audio engine, the click samples, the
    state code and the news check, and hands each block to the engine.
*/
class PlinthVantaProcessor : public TrellisProcessor,
                             public PlinthVantaParameters,
                             public juce::MultiTimer,
                             public juce::Thread
{
public:
    static constexpr int numClicks = ClickPlayer::numClicks;
    static constexpr int latencySamples = PlinthVantaEngine::latencySamples;

    PlinthVantaProcessor();
    ~PlinthVantaProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** Re-reads the parameters that steer the oscillators and units. */
    void updateParameters();

    /** Sizes the wet, dry and side-chain buffers to 2 channels of numSamples. */
    void resizeScratchBuffers (int numSamples);

    /** The per-sample chain, mix and bypass crossfade over at most blockSize samples. */
    void processSamples (juce::AudioBuffer<float>& buffer, int numSamples);

    /** Silences the delay lines and restarts the oscillators, without allocating: what a
        host's reset asks (CLAP's reset, VST3's end of processing). */
    void reset() override { engine.reset(); }
    /** A new editor on this processor; the host owns it. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    void getStateInformation (juce::MemoryBlock& destData) override { state.getStateInformation (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override { state.setStateInformation (data, sizeInBytes); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Engages or releases the bypass crossfade of the engine. */
    void setSoftBypass (bool engage) override;

    /** Reads the editor settings and the product's switches from the settings files. */
    void loadGlobalSettings();

    /** Writes the window size, brightness, contrast, animation and side-chain switches to
        the plug-in-wide settings file; false when the file could not be written. Called by
        the editor on the message thread. */
    bool saveGuiSettings();

    // The state, preset and clipboard operations (PlinthVantaState does the work).
    std::unique_ptr<juce::XmlElement> createStateXml() { return state.createStateXml(); }
    bool applyStateXml (const juce::XmlElement* element, bool presetMode) { return state.applyStateXml (element, presetMode); }
    void loadPresetFile (const juce::File& file) { state.loadPresetFile (file); }
    juce::String savePresetFile (const juce::File& file) { return state.savePresetFile (file); }
    void copyPresetToClipboard() { state.copyPresetToClipboard(); }
    void pastePresetFromClipboard() { state.pastePresetFromClipboard(); }
    void applyClipboardText (const juce::String& text) { state.applyClipboardText (text); }
    void loadInitPreset() { state.loadInitPreset(); }

    /** The value-changed callback of every parameter: raises the dirty flag and, for
        "LFO Rate", arms the next click sample. */
    void onParameterValueChanged (const juce::String& name, float normalisedValue);

    static std::unique_ptr<juce::AudioFormatReader> openClickReader (juce::AudioFormat& format, const void* data, size_t size)
    {
        return ClickPlayer::openClickReader (format, data, size);
    }

    /** The audio path; the audio thread's alone once prepared. */
    PlinthVantaEngine engine;

    /** The display unit's phase as the audio thread last left it, for the editor's timer. */
    std::atomic<double> displayPhase { 0.0 };

    std::atomic<bool> animation { true };
    std::atomic<bool> disableSidechain { false };
    std::atomic<bool> clickSamplesEnabled { false };

    ClickPlayer clicks;
    PlinthVantaState state { *this };

private:
    static BusesProperties buses();

    void timerCallback (int) override {}
    void run() override {}

    PlinthVantaEngine::Block blockOf (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept;

public:
    /** The news check: its items and its flag for unseen news are read by the editor. */
    trellis::PluginNotifications notifications;

    /** Handed to the editor; created after the settings are read. */
    std::unique_ptr<trellis::TrellisLookAndFeel> lookAndFeel;

    /** The process's image store, kept alive while this processor lives; released first. */
    std::shared_ptr<SharedData> imageStore;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlinthVantaProcessor)
};
