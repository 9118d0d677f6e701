/*
 * Keeps the selection as a float index into the list and converts it for callers that use the 0..1
 * scale. Incoming values pass through toLegalValue, so setting 0.4 on four choices scales to 1.2,
 * stores index 1 and reads back as one third. Text conversion goes through two function members
 * that look up the object's own list.
 */
#include "trellis/audio/TrellisParameterChoice.h"

namespace trellis
{
namespace
{
juce::NormalisableRange<float> makeChoiceRange (int numChoices)
{
    // The last index; an empty list would give -1, so it is held at 0.
    const auto end = (float) juce::jmax (0, numChoices - 1);

    // A list of a single entry has the range end 0: it maps everything to index 0
    // instead of dividing by zero.
    return { 0.0f, end,
             [] (float, float rangeEnd, float p) { return juce::jlimit (0.0f, rangeEnd, p * rangeEnd); },
             [] (float, float rangeEnd, float v) { return rangeEnd > 0.0f ? juce::jlimit (0.0f, 1.0f, v / rangeEnd) : 0.0f; },
             [] (float rangeStart, float rangeEnd, float v) { return (float) juce::roundToInt (juce::jlimit (rangeStart, rangeEnd, v)); } };
}
} // namespace

TrellisParameterChoice::TrellisParameterChoice (const juce::ParameterID& nameAndVersion,
                                                float normalisedDefault,
                                                ValueChangedCallback callback,
                                                const juce::StringArray& choicesToUse)
    : juce::RangedAudioParameter (makeParameterID (nameAndVersion), nameAndVersion.getParamID()),
      choices (choicesToUse),
      range (makeChoiceRange (choicesToUse.size())),
      valueChangedCallback (std::move (callback))
{
    range.interval = 1.0f;

    // Stored directly, so construction does not fire the callback. The default is kept as an index
    // too, not as a normalised value.
    const auto initial = toLegalValue (normalisedDefault);
    value.store (initial);
    defaultValue = initial;

    indexToText = [this] (int index, int) { return choices[index]; };
    textToIndex = [this] (const juce::String& text) { return choices.indexOf (text); };
}

TrellisParameterChoice::~TrellisParameterChoice() = default;

float TrellisParameterChoice::toLegalValue (float normalised) const
{
    // Non-finite input is replaced first because NaN would pass through the clamp unchanged.
    // convertFrom0to1 may give a fraction, so the snap is needed to reach a whole index.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, finiteNormalised (normalised))));
}

float TrellisParameterChoice::getValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (value.load()));
}

void TrellisParameterChoice::setValue (float newValue)
{
    value.exchange (toLegalValue (newValue));

    // The callback gets the position of the stored index, which can differ from newValue.
    if (valueChangedCallback)
        valueChangedCallback (getName (50), getValue());
}

float TrellisParameterChoice::getDefaultValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (defaultValue));
}

int TrellisParameterChoice::getIndex() const noexcept
{
    return (int) range.snapToLegalValue (value.load());
}

int TrellisParameterChoice::indexForNormalised (float normalisedValue) const
{
    return (int) toLegalValue (normalisedValue);
}

juce::String TrellisParameterChoice::getText (float normalisedValue, int maximumLength) const
{
    return indexToText (indexForNormalised (normalisedValue), maximumLength);
}

float TrellisParameterChoice::getValueForText (const juce::String& text) const
{
    // The built-in lookup is case-sensitive and gives -1 for unknown text; the snap raises that to
    // 0, which selects the first entry.
    return range.convertTo0to1 (range.snapToLegalValue ((float) textToIndex (text)));
}

} // namespace trellis
