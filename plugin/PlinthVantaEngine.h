#pragma once

#include "plugin/dsp/DriftStage.h"
#include "plugin/dsp/DryDelayLine.h"
#include "plugin/dsp/LfoOutputStage.h"
#include "plugin/dsp/ModulatedDelay.h"
#include "plugin/dsp/SoftBypass.h"
#include "plugin/dsp/SpinLfo.h"
#include "trellis/audio/ParameterRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

class ClickPlayer;

/** The modulation effect of one plug-in instance: the balance between the main input and
    the side chain, the tremolo that crossfades between them, the soft clip and drift, the
    vibrato driven in opposite directions on the two paths, the mirror-image auto-pan, the
    dry/wet mix against a delayed dry copy and the bypass crossfade.

    It knows nothing of hosts, settings or files: the processor hands it the parameters'
    values, the transport and the host's buffer.

    Threads: prepare() and resizeScratchBuffers() allocate and run while no block is
    processed (the host's preparing thread). Everything else runs on the audio thread, is
    noexcept and allocates, locks and logs nothing.
*/
class PlinthVantaEngine
{
public:
    static constexpr int latencySamples = 3;

    /** What a parameter update hands over, in the parameters' own terms. */
    struct Settings
    {
        float rate = 0.6666667f;   // "LFO Rate", normalised
        float phase = 0.0f;        // "LFO Phase", normalised
        int wave = 0;              // "LFO Wave" index
        bool synced = true;        // "LFO Sync"
        float spinSpeed = 0.5f;    // "Vanta Speed", normalised
        bool spinning = true;      // "Vanta"
        float tremoloDepth = 1.0f; // "Tremolo"
        float vibratoDepth = 1.0f; // "Vibrato"
        float panDepth = 0.0f;     // "Panner"
        bool bypassed = false;     // "Bypass" switched off
    };

    /** The host's transport, for tempo-synced rates. */
    struct Transport
    {
        double bpm = 120.0;
        double timeInSeconds = 0.0;
        bool playing = false;
    };

    /** One block of the host's buffer, processed in place: the main input's channels first,
        the side chain's from sideChannelOffset on, the output on the first channels. */
    struct Block
    {
        juce::AudioBuffer<float>& buffer;
        int numSamples = 0;
        int mainInputs = 2;
        int sideInputs = 0;        // 0 without a side chain, or when it is switched off
        int sideChannelOffset = 2;
        int outputs = 2;
    };

    /** The per-sample smoothing of "Balance", "Tremolo" and "Mix". The parameters own these
        ramps in the plug-in; until they are bound the engine uses ramps of its own. */
    struct SmoothedValues
    {
        trellis::ParameterRamp* balance = nullptr;
        trellis::ParameterRamp* tremolo = nullptr;
        trellis::ParameterRamp* mix = nullptr;
    };

    PlinthVantaEngine();

    void bindSmoothedValues (const SmoothedValues& values) noexcept { smoothed = values; }
    const SmoothedValues& getSmoothedValues() const noexcept { return smoothed; }

    /** New sample rate and block size: sizes the buffers, re-times every unit, silences the
        delay lines, restarts the oscillators and puts them straight into their run state. */
    void prepare (double sampleRate, int maximumBlockSize, bool spinning);

    /** Sizes the wet, dry and side-chain buffers to 2 channels of numSamples. */
    void resizeScratchBuffers (int numSamples);

    /** Silences the delay lines and restarts the oscillators at phase 0 with their outputs
        settled, keeping the sample rate, the settings and the run state. */
    void reset() noexcept;

    /** The parameter update: rates, rest phase, wave, spin requests, depths and bypass. */
    void update (const Settings& settings) noexcept;

    /** Tempo-synced rates at every block, and while the transport plays the phase of a wave
        that has run since host time 0. */
    void syncToTransport (const Transport& transport, float rate, float phase) noexcept;

    /** Puts the oscillators straight into Running or Stopped, without a spin ramp. */
    void setRunState (bool spinning) noexcept;

    /** The per-sample chain, the click, the mix and the bypass crossfade; a block longer
        than prepared runs in parts. clicks is null while the click samples are off. */
    void process (const Block& block, ClickPlayer* clicks) noexcept;

    /** The host's own bypass: the dry delay keeps its timing, the input passes. */
    void processBypassed (const Block& block) noexcept;

    bool isBypassFinished() const noexcept { return softBypass.finished; }
    double getDisplayPhase() const noexcept { return displayLfo.rampValue; }
    int getScratchSize() const noexcept { return wetBuffer.getNumSamples(); }

    std::array<SpinLfo*, 2> spinUnits() noexcept { return { &tremoloLfo, &displayLfo }; }

    /** The tremolo, vibrato and pan would get identical calls: one spin unit, whose own output
        is the tremolo's, moves the phase, the frequency glide and the spin states and computes
        the shape once per sample, and the vibrato and the pan are further outputs of it. The
        display unit turns at a rate of its own and only moves its phase. */
    SpinLfo tremoloLfo;
    LfoOutputStage vibratoOutput, panOutput;
    SpinLfo displayLfo;

    DriftStage mainDrift, sideDrift;
    ModulatedDelay mainVibrato, sideVibrato;
    DryDelayLine dryDelay;
    SoftBypass softBypass;

    juce::AudioBuffer<float> wetBuffer, dryBuffer, sidechainBuffer, controls;
    std::vector<FloatLanes> frames, driftGains;
    double sampleRate = 44100.0;

private:
    // What the per-sample chain reads that does not depend on the signal, computed a block
    // at a time, unit by unit, before the signal passes.
    enum Control
    {
        tremoloWave,
        vibratoWave,
        panWave,
        balanceValue,
        tremoloValue,
        tremoloCurrent,
        sideVibratoWave,
        mainDelayPosition,
        sideDelayPosition,
        numControls
    };

    void fillControls (int numSamples) noexcept;
    void interleaveWithBalanceAndTremolo (int numSamples) noexcept;
    void processLanes (int numSamples) noexcept;
    void panAndSum (int numSamples) noexcept;

    void passMonoInputToSecondOutput (const Block& block) noexcept;
    void processPart (const Block& block, ClickPlayer* clicks) noexcept;

    trellis::ParameterRamp ownBalance, ownTremolo, ownMix;
    SmoothedValues smoothed { &ownBalance, &ownTremolo, &ownMix };

    JUCE_DECLARE_NON_COPYABLE (PlinthVantaEngine)
};
