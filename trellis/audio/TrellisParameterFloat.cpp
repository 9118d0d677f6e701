/*
 * Converts between the host's 0..1 values and legal values in range units. Writes go through
 * setValue, which replaces non-finite input, snaps the result, stores it in the atomic and hands
 * both ramps their targets; reads turn the stored value back into 0..1. Texts use the same
 * snapping, so a displayed or typed value is one that the parameter can hold.
 */
#include "trellis/audio/TrellisParameterFloat.h"

#include "trellis/audio/RangeKinds.h"
#include "trellis/audio/ValueFormatters.h"

#include <climits>

namespace trellis
{

TrellisParameterFloat::TrellisParameterFloat (const juce::ParameterID& nameAndVersion,
                                              float normalisedDefault,
                                              ValueChangedCallback callback,
                                              std::pair<float, float> startAndEnd)
    : TrellisParameterFloat (nameAndVersion, normalisedDefault,
                             makeNormalisableRange ({ 0, startAndEnd.first, startAndEnd.second }),
                             percentToText, percentFromText, std::move (callback))
{
}

TrellisParameterFloat::TrellisParameterFloat (const juce::ParameterID& nameAndVersion,
                                              float normalisedDefault,
                                              juce::NormalisableRange<float> rangeToUse,
                                              ValueToTextFunction toText,
                                              TextToValueFunction fromText,
                                              ValueChangedCallback callback)
    : juce::RangedAudioParameter (makeParameterID (nameAndVersion), nameAndVersion.getParamID()),
      range (std::move (rangeToUse)),
      valueToText (std::move (toText)),
      textToValue (std::move (fromText)),
      valueChangedCallback (std::move (callback))
{
    // With a linear range of 0..10 and an interval of 0.5, a normalised 0.52 converts to 5.2 and
    // is stored as 5.0.
    const auto initial = toLegalValue (normalisedDefault);
    value.store (initial);
    defaultValue = initial;

    // This tests the member, since the constructor's argument has already been moved from.
    if (! valueToText)
        valueToText = formatWithIntervalDecimals (range.interval);

    if (! textToValue)
        textToValue = numberFromText;

    // The callback runs here and again from setValue below, so it must accept two calls before a
    // derived class's constructor body has run.
    if (valueChangedCallback)
        valueChangedCallback (getName (50), getValue());

    // The value is already stored; this call is what gives the two ramps their first targets.
    setValue (normalisedDefault);
}

TrellisParameterFloat::~TrellisParameterFloat() = default;

float TrellisParameterFloat::toLegalValue (float normalised) const
{
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, finiteNormalised (normalised))));
}

float TrellisParameterFloat::getValue() const
{
    // value is public and can be stored without setValue, so it is snapped again before the
    // conversion.
    return range.convertTo0to1 (range.snapToLegalValue (value.load()));
}

void TrellisParameterFloat::setValue (float normalisedValue)
{
    const auto newValue = finiteNormalised (normalisedValue);
    // This ramp follows the host's value before clamping and snapping, while valueRamp follows the
    // legal one.
    normalisedRamp.setTarget (newValue);
    const auto legal = toLegalValue (newValue);
    value.exchange (legal);
    valueRamp.setTarget (legal);

    if (valueChangedCallback)
        valueChangedCallback (getName (50), getValue());
}

float TrellisParameterFloat::getDefaultValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (defaultValue));
}

int TrellisParameterFloat::getNumSteps() const
{
    // A stepped range also reports this count; its interval acts only through the snapping.
    return INT_MAX;
}

juce::String TrellisParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    const auto normalised = finiteNormalised (normalisedValue);
    // The formatter gets the snapped value beside the unsnapped normalised one, and must apply
    // maximumLength itself.
    return valueToText (toLegalValue (normalised), normalised, maximumLength);
}

float TrellisParameterFloat::getValueForText (const juce::String& text) const
{
    const auto parsed = textToValue (text);

    // a parser's NaN cannot be snapped into the range: it means the range's start
    return range.convertTo0to1 (range.snapToLegalValue (std::isnan (parsed) ? range.start : parsed));
}

void TrellisParameterFloat::prepareRamps (double sampleRate) noexcept
{
    valueRamp.prepare (sampleRate);
    normalisedRamp.prepare (sampleRate);
}

} // namespace trellis
