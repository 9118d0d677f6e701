#pragma once

#include "trellis/audio/ParameterRamp.h"
#include "trellis/audio/TrellisParameterTypes.h"

#include <atomic>

namespace trellis
{

/** An on/off parameter with an off and an on label; the value is stored exactly as set. */
class TrellisParameterBool : public juce::RangedAudioParameter
{
public:
    /** labels[0] is the off text, labels[1] the on text. Starts on. */
    TrellisParameterBool (const juce::ParameterID& nameAndVersion,
                          ValueChangedCallback callback,
                          const juce::StringArray& labels);

    ~TrellisParameterBool() override;

    float getValue() const override { return value.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    virtual void valueChangedHook() {}

    bool isOn() const noexcept { return value.load() >= 0.5f; }

    /** While processing is stopped: re-times the ramp for a sample rate and settles it. */
    void prepareRamps (double sampleRate) noexcept { valueRamp.prepare (sampleRate); }

    /** The word-list parser: on/off words in several spellings, the labels, else a whole number. */
    static bool boolFromText (const juce::String& text, const juce::StringArray& onWords, const juce::StringArray& offWords);

    juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value { 1.0f };
    float defaultValue = 1.0f;
    std::function<juce::String (bool isOn, int maximumLength)> boolToText;
    std::function<bool (const juce::String& text)> textToBool;
    ValueChangedCallback valueChangedCallback;
    ParameterRamp valueRamp;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisParameterBool)
};

} // namespace trellis
