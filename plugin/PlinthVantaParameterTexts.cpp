/*
 * Converts three normalised parameter values into display text and parses typed text back, using
 * stateless functions. A synced rate is turned into an index into the division table and is parsed
 * back by exact spelling, while a free rate uses a logarithmic Hz scale. lfoRateText() and
 * lfoRateValue() choose between the two by the synced flag, so both need the same flag for a text
 * to lead back to its value.
 */
#include "plugin/PlinthVantaParameterTexts.h"

#include "trellis/audio/ValueFormatters.h"

#include <array>
#include <cmath>

namespace
{
struct Division
{
    const char* text;
    const char* shortText; // a second accepted spelling, or null
    double wholeNotes;
};

// Ordered from longest to shortest. The position is the index a synced rate selects, so moving an
// entry changes what existing rate values mean. Dotted entries last 1.5 times the plain length and
// triplets two thirds of it: "1/4T" is 0.25 * 2/3 = 1/6.
constexpr std::array<Division, PlinthVantaParameterTexts::numDivisions> divisions { {
    { "4 BARS", "4", 4.0 },
    { "3 BARS", "3", 3.0 },
    { "2 BARS", "2", 2.0 },
    { "1 BAR", "1/1", 1.0 },
    { "1/2D", nullptr, 0.75 },
    { "1/1T", nullptr, 2.0 / 3.0 },
    { "1/2", nullptr, 0.5 },
    { "1/4D", nullptr, 0.375 },
    { "1/2T", nullptr, 1.0 / 3.0 },
    { "1/4", nullptr, 0.25 },
    { "1/8D", nullptr, 0.1875 },
    { "1/4T", nullptr, 1.0 / 6.0 },
    { "1/8", nullptr, 0.125 },
    { "1/16D", nullptr, 0.09375 },
    { "1/8T", nullptr, 1.0 / 12.0 },
    { "1/16", nullptr, 0.0625 },
    { "1/32D", nullptr, 0.046875 },
    { "1/16T", nullptr, 1.0 / 24.0 },
    { "1/32", nullptr, 0.03125 },
} };

constexpr int unknownDivisionIndex = 11; // "1/4T"

float lowestRateLog() { return std::log (0.01f); }
float rateLogSpan() { return std::log (2000.0f) - std::log (0.01f); }

juce::String degreeSign() { return juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")); }
} // namespace

juce::String PlinthVantaParameterTexts::divisionText (int index)
{
    return juce::isPositiveAndBelow (index, numDivisions) ? juce::String (divisions[(size_t) index].text) : juce::String();
}

double PlinthVantaParameterTexts::divisionLengthInWholeNotes (int index)
{
    // Clamped, so the -1 of divisionIndex() reads the first entry's 4.0 instead of memory outside
    // the table.
    return divisions[(size_t) juce::jlimit (0, numDivisions - 1, index)].wholeNotes;
}

int PlinthVantaParameterTexts::divisionIndex (float normalisedRate)
{
    const auto scaled = normalisedRate * 18.0f;

    // only a product whose integer part is a division is converted (NaN fails both tests)
    return scaled > -1.0f && scaled < (float) numDivisions ? (int) scaled : -1;
}

float PlinthVantaParameterTexts::freeRateHz (float normalisedRate)
{
    return std::exp (lowestRateLog() + normalisedRate * rateLogSpan());
}

juce::String PlinthVantaParameterTexts::lfoRateText (float normalisedRate, bool synced)
{
    if (synced)
    {
        const auto index = divisionIndex (normalisedRate);

        if (index >= 0 && index < numDivisions)
            return divisionText (index);
    }

    auto hz = freeRateHz (normalisedRate);

    // 0.01f lies slightly below the double 0.01, so a rate of exactly 0.01f passes too and shows
    // as "0.00 Hz".
    if ((double) hz <= 0.01)
        hz = 0.0f;

    return juce::String (hz, hz < 10.0f ? 2 : 1) + " Hz";
}

float PlinthVantaParameterTexts::lfoRateValue (const juce::String& text, bool synced)
{
    if (synced)
    {
        auto index = unknownDivisionIndex;

        // "1" is checked after "4", "3" and "2" but, as a spelling of "1 BAR", before the rest
        for (int i = 0; i < numDivisions; ++i)
        {
            const auto& division = divisions[(size_t) i];

            if (text == division.text || (division.shortText != nullptr && text == division.shortText)
                || (i == 3 && text == "1"))
            {
                index = i;
                break;
            }
        }

        // The factor is just above 1/18, so the truncation in divisionIndex() finds the same entry
        // again: "1/8" is entry 12 and gives 0.6666667, which times 18 is 12. Unmatched text gives
        // entry 11.
        return (float) index * 0.0555555559694767f;
    }

    const auto x = trellis::numberFromText (text);

    // Zero and negative numbers have no logarithm and map to the bottom of the range.
    if (x <= 0.0f)
        return 0.0f;

    return (std::log (x) - lowestRateLog()) / rateLogSpan();
}

juce::String PlinthVantaParameterTexts::lfoPhaseText (float normalisedPhase)
{
    return trellis::truncatedIntegerText (normalisedPhase * 360.0f) + degreeSign();
}

float PlinthVantaParameterTexts::lfoPhaseValue (const juce::String& text)
{
    return trellis::numberFromText (text) / 360.0f;
}

juce::String PlinthVantaParameterTexts::vantaSpeedText (float normalisedSpeed)
{
    // The square gives short times finer steps: 0.5 shows "2.50sec", 0.1 shows "0.10sec".
    return juce::String (10.0f * (normalisedSpeed * normalisedSpeed), 2) + "sec";
}

float PlinthVantaParameterTexts::vantaSpeedValue (const juce::String& text)
{
    const auto x = trellis::numberFromText (text);

    // a negative time has no square root: it stands for the shortest ramp
    if (x <= 0.0f)
        return 0.0f;

    return std::pow (x / 10.0f, 0.5f);
}
