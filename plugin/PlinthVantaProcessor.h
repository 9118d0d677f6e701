#pragma once

#include "trellis/audio/PluginNotifications.h"
#include "trellis/audio/TrellisParameterBool.h"
#include "trellis/audio/TrellisParameterChoice.h"
#include "trellis/audio/TrellisParameterFloat.h"
#include "trellis/audio/TrellisProcessor.h"

#include "plugin/DriftStage.h"
#include "plugin/DryDelayLine.h"
#include "plugin/ModulatedDelay.h"
#include "plugin/SpinLfo.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

/** The plug-in's audio processor: buses, the twelve parameters, the modulation chain,
    the click samples and the plug-in services.
*/
class PlinthVantaProcessor : public TrellisProcessor,
                             public juce::MultiTimer,
                             public juce::Thread
{
public:
    static constexpr int numClicks = 6;
    static constexpr int latencySamples = 3;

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

    void reset() override {}
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Reads the editor settings and the product's switches from the settings files. */
    void loadGlobalSettings();

    // One element carries the settings in the host's state, in preset files and on the
    // clipboard. Loads suspend processing and set the parameters under the callback lock.
    std::unique_ptr<juce::XmlElement> createStateXml();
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

    /** The value-changed callback of every parameter: raises the dirty flag and, for
        "LFO Rate", arms the next click sample. */
    void onParameterValueChanged (const juce::String& name, float normalisedValue);

    bool isSynced() const noexcept;

    /** A reader over click data in memory, without copying it; null when it does not open. */
    static std::unique_ptr<juce::AudioFormatReader> openClickReader (juce::AudioFormat& format, const void* data, size_t size);

    juce::String lfoRateToText (float value, float normalisedValue, int maximumLength) const;
    float lfoRateFromText (const juce::String& text) const;

    trellis::TrellisParameterFloat* lfoRate = nullptr;
    trellis::TrellisParameterFloat* lfoPhase = nullptr;
    trellis::TrellisParameterChoice* lfoWave = nullptr;
    trellis::TrellisParameterBool* lfoSync = nullptr;
    trellis::TrellisParameterFloat* balance = nullptr;
    trellis::TrellisParameterFloat* vantaSpeed = nullptr;
    trellis::TrellisParameterBool* vanta = nullptr;
    trellis::TrellisParameterFloat* tremolo = nullptr;
    trellis::TrellisParameterFloat* vibrato = nullptr;
    trellis::TrellisParameterFloat* panner = nullptr;
    trellis::TrellisParameterFloat* mix = nullptr;
    trellis::TrellisParameterBool* bypass = nullptr;

    juce::AudioBuffer<float> sidechainBuffer;

    SpinLfo tremoloLfo, vibratoLfo, panLfo, displayLfo;

    /** The tremolo, vibrato and pan units get identical calls and so stay in lockstep: one
        shape value per sample serves all three while a check at every block confirms it, and
        the display unit only moves its phase. Off, every unit computes its own output (the
        results are the same; tests compare the two). */
    bool shareOscillatorWork = true;

    /** Blocks processed with the shared shape evaluation, and all processed blocks. */
    unsigned int sharedShapeBlocks = 0, processedBlocks = 0;

    /** The display unit's rampValue as the audio thread last left it, for the editor's
        timer: the unit itself belongs to the audio thread. */
    std::atomic<double> displayPhase { 0.0 };

    std::atomic<bool> animation { true };
    std::atomic<bool> disableSidechain { false };

    DriftStage mainDrift, sideDrift;
    ModulatedDelay mainVibrato, sideVibrato;
    DryDelayLine dryDelay;

    // Click samples. The value-changed callback arms them on any thread; the audio thread
    // advances and ends them.
    std::atomic<bool> clickSamplesEnabled { false };
    std::atomic<bool> clickPlaying { false };
    std::array<juce::AudioBuffer<float>, numClicks> clickBuffers;
    double clickRateRatio = 1.0;
    std::atomic<double> clickSpeedOffset { 1.0 };
    std::atomic<double> clickPosition { 0.0 };
    std::array<std::unique_ptr<juce::AudioFormatReader>, numClicks> clickReaders;
    std::atomic<int> clickIndex { 0 };

    // Counts the clicks armed to start from their beginning, so that the audio thread sees
    // a restart even when it wrote the click's position or end at the same moment.
    std::atomic<unsigned int> clickArms { 0 };

private:
    void timerCallback (int) override {}
    void run() override {}

    void decodeClickSamples();
    void createParameters();
    void armClick();
    void addClick (float* left, float* right, int numSamples) noexcept;
    void passMonoInputToSecondOutput (juce::AudioBuffer<float>& buffer) noexcept;
    std::array<SpinLfo*, 4> spinUnits() noexcept { return { &tremoloLfo, &vibratoLfo, &panLfo, &displayLfo }; }

    unsigned int clickArmsSeen = 0;

    juce::FlacAudioFormat flacFormat;
    std::atomic_flag armingClick = ATOMIC_FLAG_INIT;

public:
    /** The news check: its items and its flag for unseen news are read by the editor. */
    trellis::PluginNotifications notifications;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlinthVantaProcessor)
};
