#pragma once

#include "trellis/audio/TrellisParameterTypes.h"

namespace trellis
{

/** Reads the number that starts a text, as the framework does (0 when none starts it).
    The words "nan" and "inf" are not numbers here: they read as 0 like any other word. */
float numberFromText (const juce::String& text);

/** The integer text of a value truncated toward zero. Values beyond the 64-bit range give
    its nearest end and NaN gives 0, instead of an undefined conversion. */
juce::String truncatedIntegerText (float value);

/** "52%" for 0.53: the single-precision product truncated toward zero. */
juce::String percentToText (float value, float normalisedValue, int maximumLength);
float percentFromText (const juce::String& text);

/** Decimal count that an interval asks for: 7 for a continuous range, 0 for whole steps. */
int decimalsForInterval (float interval);

/** A formatter with the decimals of an interval that cuts its text to the maximum length. */
ValueToTextFunction formatWithIntervalDecimals (float interval);

juce::String bipolarPercentToText (float value, float normalisedValue, int maximumLength);
juce::String decibelToTextWithInfinity (float value, float normalisedValue, int maximumLength);
juce::String decibelToText (float value, float normalisedValue, int maximumLength);
juce::String frequencyToText (float value, float normalisedValue, int maximumLength);
juce::String signedNumberToText (float value, float normalisedValue, int maximumLength);
juce::String numberToText (float value, float normalisedValue, int maximumLength);
juce::String panToText (float value, float normalisedValue, int maximumLength);
juce::String widthToText (float value, float normalisedValue, int maximumLength);
juce::String offsetToText (float value, float normalisedValue, int maximumLength);

float bipolarPercentFromText (const juce::String& text);
float decibelFromText (const juce::String& text);
float frequencyFromText (const juce::String& text);
float panFromText (const juce::String& text);
float offsetFromText (const juce::String& text);

} // namespace trellis
