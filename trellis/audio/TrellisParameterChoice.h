#pragma once

#include "trellis/audio/TrellisParameterTypes.h"

#include <atomic>

namespace trellis
{

/** One entry of a list of texts; the value is the entry's index. */
class TrellisParameterChoice : public juce::RangedAudioParameter
{
public:
    TrellisParameterChoice (const juce::ParameterID& nameAndVersion,
                            float normalisedDefault,
                            ValueChangedCallback callback,
                            const juce::StringArray& choices);

    ~TrellisParameterChoice() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override { return true; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Called by owners that store an index in `value` directly, bypassing setValue. */
    virtual void valueChangedHook (int) {}

    /** The index that `value` holds, snapped into the list. */
    int getIndex() const noexcept;

    /** The normalised value -> index mapping the host sees. */
    int indexForNormalised (float normalisedValue) const;

    juce::StringArray choices;
    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    std::function<juce::String (int index, int maximumLength)> indexToText;
    std::function<int (const juce::String& text)> textToIndex;
    ValueChangedCallback valueChangedCallback;

private:
    float toLegalValue (float normalised) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisParameterChoice)
};

} // namespace trellis
