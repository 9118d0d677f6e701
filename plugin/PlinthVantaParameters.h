#pragma once

#include "trellis/audio/TrellisParameterBool.h"
#include "trellis/audio/TrellisParameterChoice.h"
#include "trellis/audio/TrellisParameterFloat.h"

/** The twelve host-automatable parameters, in their host order. The processor owns them
    (through the framework); these are the pointers by which the chain, the state code and
    the editor reach them, null until createParameters has run.
*/
struct PlinthVantaParameters
{
    static const juce::StringArray waveNames;

    /** Creates the parameters in host order and hands each to the processor before the
        next is created; every one reports its changes to the callback. */
    void createParameters (juce::AudioProcessor& processor, const trellis::ValueChangedCallback& callback);

    /** "LFO Sync" exists and is on. */
    bool isSynced() const noexcept;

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
};
