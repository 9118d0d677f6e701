/*
 * Turns values in range units into display texts and typed texts back into values. The parsers
 * share numberFromText, and whole-number texts share truncatedIntegerText, which bounds the
 * integer conversion. Nothing here keeps state between calls; the interval formatter works out its
 * decimals once and carries them in the returned function. That formatter alone applies the
 * maximum length.
 */
#include "trellis/audio/ValueFormatters.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace trellis
{

float numberFromText (const juce::String& text)
{
    const auto number = text.getDoubleValue();

    if (std::isfinite (number))
        return (float) number;

    // The framework also reads the words "nan" and "inf"; a NaN must not reach a parameter.
    // Only digits too large for a double stand for an infinite number.
    auto start = text.getCharPointer().findEndOfWhitespace();

    // With the sign skipped, "-inf" shows a letter and reads as 0, while a minus followed by too
    // many digits keeps its negative infinity.
    if (*start == '-' || *start == '+')
        ++start;

    if (std::isnan (number) || ! (start.isDigit() || *start == '.'))
        return 0.0f;

    return (float) number;
}

juce::String truncatedIntegerText (float value)
{
    constexpr auto limit = 9223372036854775808.0; // 2^63

    if (std::isnan (value))
        return "0";

    // 2^63 is one more than the largest 64-bit integer, so equality has to take this branch too.
    if ((double) value >= limit)
        return juce::String (std::numeric_limits<juce::int64>::max());

    if ((double) value <= -limit)
        return juce::String (std::numeric_limits<juce::int64>::min());

    return juce::String ((juce::int64) value);
}

juce::String percentToText (float value, float, int)
{
    return truncatedIntegerText (value * 100.0f) + "%";
}

float percentFromText (const juce::String& text)
{
    return numberFromText (text) / 100.0f;
}

int decimalsForInterval (float interval)
{
    int decimals = 7;

    // Zero must leave here, because the whole-number test below would also accept it and give 0
    // decimals.
    if (interval == 0.0f)
        return decimals;

    if (std::abs (interval - std::trunc (interval)) <= FLT_MIN)
        return 0;

    // nearbyint rounds halves to even in the default rounding mode
    auto n = std::abs (std::nearbyint ((double) interval * 1.0e7));

    // Each trailing zero of the interval in units of 1e-7 drops one decimal: 0.25 gives 2500000,
    // loses five zeros and leaves 2. The rounding above absorbs single-precision error, so 0.01
    // also gives 2. The bound on decimals ends the loop when n is 0.
    while (decimals > 0 && std::fmod (n, 10.0) == 0.0)
    {
        --decimals;
        n /= 10.0;
    }

    return decimals;
}

ValueToTextFunction formatWithIntervalDecimals (float interval)
{
    return [decimals = decimalsForInterval (interval)] (float value, float, int maximumLength)
    {
        auto text = decimals > 0 ? juce::String (value, decimals) : juce::String (value);

        // A maximum length of 0 or less means no limit; otherwise the text is cut without
        // rounding, so "12.3456" at 4 becomes "12.3".
        if (maximumLength > 0 && text.length() > maximumLength)
            text = text.substring (0, maximumLength);

        return text;
    };
}

// The centre 0.5 is "off" and each half spans 100 percent: 0.75 gives "+50%" and 0.25 gives
// "-50%". Both branches pass a positive number on, so the sign is added by hand and survives
// truncation, as in "+0%" for 0.502.
juce::String bipolarPercentToText (float value, float, int)
{
    if (value > 0.5f)
        return "+" + truncatedIntegerText ((value - 0.5f) * 2.0f * 100.0f) + "%";

    if (value < 0.5f)
        return "-" + truncatedIntegerText ((1.0f - 2.0f * value) * 100.0f) + "%";

    return "off";
}

static float decibelsOf (float value)
{
    // The test keeps zero and negative gains out of the logarithm; they get the same -100 floor as
    // very small gains.
    if (value > 0.0f)
        return juce::jmax (-100.0f, 20.0f * std::log10 (value));

    return -100.0f;
}

juce::String decibelToTextWithInfinity (float value, float normalisedValue, int maximumLength)
{
    // Only an exact zero gets this text; a gain of 0.000001 shows the floor, "-100.0 dB".
    if (value == 0.0f)
        return "-inf";

    return decibelToText (value, normalisedValue, maximumLength);
}

juce::String decibelToText (float value, float, int)
{
    return juce::String (decibelsOf (value), 1) + " dB";
}

juce::String frequencyToText (float value, float, int)
{
    // The tests run from the special ends inward, so 0.05 must be caught before the test against
    // 20. 1500 gives "1.5kHz", 5 gives "5.00Hz" and 440.7 gives "440Hz".
    if (value > 999.0f)
        return juce::String (value / 1000.0f, 1) + "kHz";

    if (value < 0.1f)
        return juce::String (value, 3) + "Hz";

    if (value < 20.0f)
        return juce::String (value, 2) + "Hz";

    return truncatedIntegerText (value) + "Hz";
}

juce::String signedNumberToText (float value, float, int)
{
    return (value > 0.0f ? "+" : "") + juce::String (value, 1);
}

juce::String numberToText (float value, float, int)
{
    return juce::String (value, 1);
}

juce::String panToText (float value, float, int)
{
    if (value > 0.0f)
        return truncatedIntegerText (value) + "R";

    // The letter carries the side, so the number is negated first: -30.6 gives "30L".
    if (value < 0.0f)
        return truncatedIntegerText (-value) + "L";

    return "Center";
}

juce::String widthToText (float value, float, int)
{
    if (value == 0.0f)
        return "mono";

    if (value == 0.5f)
        return "off";

    if (value == 1.0f)
        return "wide";

    return truncatedIntegerText (value * 100.0f) + "%";
}

juce::String offsetToText (float value, float, int)
{
    if (value > 0.001f)
        return "+" + truncatedIntegerText (value);

    // A negative value brings its own minus, so -3.7 gives "-3"; values within 0.001 of zero are
    // "off".
    if (value < -0.001f)
        return truncatedIntegerText (value);

    return "off";
}

float bipolarPercentFromText (const juce::String& text)
{
    const auto r = numberFromText (text);

    // Undoes the scaling of bipolarPercentToText: "+50%" gives 0.75 and "-50%" gives 0.25.
    if (r > 0.0f)
        return r / 100.0f * 0.5f + 0.5f;

    if (r < 0.0f)
        return 0.5f - (-r / 100.0f) * 0.5f;

    return 0.5f;
}

float decibelFromText (const juce::String& text)
{
    const auto r = numberFromText (text);
    // -100 dB and below become a gain of exactly 0; -6 gives about 0.501.
    return r > -100.0f ? std::pow (10.0f, r * 0.05f) : 0.0f;
}

float frequencyFromText (const juce::String& text)
{
    const auto r = numberFromText (text);
    // The k is matched in lower case, as frequencyToText writes it: "1.5kHz" gives 1500.
    return text.containsChar ('k') ? r * 1000.0f : r;
}

float panFromText (const juce::String& text)
{
    const auto r = numberFromText (text);
    return text.containsChar ('L') ? -r : r;
}

float offsetFromText (const juce::String& text)
{
    const auto r = numberFromText (text);

    // The small step away from zero protects whole numbers from truncation: 3 becomes 3.0001, so a
    // slight loss on the way through 0..1 does not make offsetToText show 2.
    if (r > 0.0f)
        return r + 0.0001f;

    if (r < 0.0f)
        return r - 0.0001f;

    return 0.0f;
}

} // namespace trellis
