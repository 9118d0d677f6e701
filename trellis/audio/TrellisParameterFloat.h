#pragma once

#include "trellis/audio/ParameterRamp.h"
#include "trellis/audio/TrellisParameterTypes.h"

#include <atomic>
#include <utility>

namespace trellis
{

/** A continuous parameter whose value lives in its range's units. */
class TrellisParameterFloat : public juce::RangedAudioParameter
{
public:
    /** Percent form: range 0..1, texts such as "52%". */
    TrellisParameterFloat (const juce::ParameterID& nameAndVersion,
                           float normalisedDefault,
                           ValueChangedCallback callback,
                           std::pair<float, float> startAndEnd);

    /** Range form; an empty text function falls back to the interval's decimals and a plain number. */
    TrellisParameterFloat (const juce::ParameterID& nameAndVersion,
                           float normalisedDefault,
                           juce::NormalisableRange<float> range,
                           ValueToTextFunction valueToText,
                           TextToValueFunction textToValue,
                           ValueChangedCallback callback);

    ~TrellisParameterFloat() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override { return false; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    virtual void valueChangedHook() {}

    /** Audio thread: the next value of the 10 ms smoothing ramp, in range units. */
    float nextSmoothedValue() noexcept { return valueRamp.next(); }

    /** While processing is stopped: re-times both ramps for a sample rate and settles them. */
    void prepareRamps (double sampleRate) noexcept;

    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    ValueToTextFunction valueToText;
    TextToValueFunction textToValue;
    ValueChangedCallback valueChangedCallback;
    ParameterRamp valueRamp;
    ParameterRamp normalisedRamp;

private:
    float toLegalValue (float normalised) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisParameterFloat)
};

} // namespace trellis
