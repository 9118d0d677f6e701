/*
 * Creates the plug-in's parameters, registers them with the processor and keeps a pointer to each
 * one. The text of the rate depends on a second parameter: both of its conversion functions ask
 * isSynced() at every call and pass the answer on to PlinthVantaParameterTexts, so switching the
 * sync changes how the same stored rate reads.
 */
#include "plugin/PlinthVantaParameters.h"

#include "plugin/PlinthVantaParameterTexts.h"

// A name's position is its choice index, so reordering the list changes which wave a stored index
// means.
const juce::StringArray PlinthVantaParameters::waveNames { "SINE", "TRIANGLE", "RAMP UP", "RAMP DOWN", "SQUARE",
                                                            "SINE UP", "SINE DOWN", "EXP UP", "EXP DOWN", "S&H" };

void PlinthVantaParameters::createParameters (juce::AudioProcessor& processor, const trellis::ValueChangedCallback& callback)
{
    using namespace trellis;
    using Texts = PlinthVantaParameterTexts;

    const juce::NormalisableRange<float> unitRange { 0.0f, 1.0f, 0.0f, 1.0f };
    const std::pair<float, float> percent { 0.0f, 1.0f };
    const juce::StringArray offOn { "off", "on" };

    // addParameter() hands ownership to the processor. The pointer comes back with its concrete
    // type, so a member can keep it without a cast. The order of these calls is the order of the
    // processor's parameter list.
    auto add = [&processor] (auto* parameter)
    {
        processor.addParameter (parameter);
        return parameter;
    };

    // Both lambdas capture this, so this object must still exist whenever the parameter converts
    // text.
    lfoRate = add (new TrellisParameterFloat ({ "LFO Rate", 1 }, 0.6666667f, unitRange,
                                              [this] (float v, float n, int m) { return lfoRateToText (v, n, m); },
                                              [this] (const juce::String& t) { return lfoRateFromText (t); },
                                              callback));
    lfoPhase = add (new TrellisParameterFloat ({ "LFO Phase", 1 }, 0.0f, unitRange,
                                               [] (float, float n, int) { return Texts::lfoPhaseText (n); },
                                               [] (const juce::String& t) { return Texts::lfoPhaseValue (t); },
                                               callback));
    lfoWave = add (new TrellisParameterChoice ({ "LFO Wave", 1 }, 0.0f, callback, waveNames));
    lfoSync = add (new TrellisParameterBool ({ "LFO Sync", 1 }, callback, offOn));
    balance = add (new TrellisParameterFloat ({ "Balance", 1 }, 0.5f, callback, percent));
    tremolo = add (new TrellisParameterFloat ({ "Tremolo", 1 }, 1.0f, callback, percent));
    vibrato = add (new TrellisParameterFloat ({ "Vibrato", 1 }, 1.0f, callback, percent));
    panner = add (new TrellisParameterFloat ({ "Panner", 1 }, 0.0f, callback, percent));
    vanta = add (new TrellisParameterBool ({ "Vanta", 1 }, callback, { "Stop", "Start" }));
    vantaSpeed = add (new TrellisParameterFloat ({ "Vanta Speed", 1 }, 0.5f, unitRange,
                                                 [] (float, float n, int) { return Texts::vantaSpeedText (n); },
                                                 [] (const juce::String& t) { return Texts::vantaSpeedValue (t); },
                                                 callback));
    mix = add (new TrellisParameterFloat ({ "Mix", 1 }, 1.0f, callback, percent));
    bypass = add (new TrellisParameterBool ({ "Bypass", 1 }, callback, offOn));
}

bool PlinthVantaParameters::isSynced() const noexcept
{
    // lfoRate is created before lfoSync, so its text functions may run while this pointer is still
    // null; the rate then counts as free.
    return lfoSync != nullptr && lfoSync->value.load() >= 0.5f;
}

juce::String PlinthVantaParameters::lfoRateToText (float, float normalisedValue, int) const
{
    // The default 0.6666667 reads "1/8" when synced and "34.2 Hz" when free.
    return PlinthVantaParameterTexts::lfoRateText (normalisedValue, isSynced());
}

float PlinthVantaParameters::lfoRateFromText (const juce::String& text) const
{
    // The same text can mean two values: "4" is "4 BARS" (0.0) when synced, but 4 Hz (about 0.49)
    // when free.
    return PlinthVantaParameterTexts::lfoRateValue (text, isSynced());
}
