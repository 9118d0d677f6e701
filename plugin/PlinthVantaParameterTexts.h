#pragma once

#include <juce_core/juce_core.h>

/** Texts and parsers of the three range-form parameters, "LFO Rate", "LFO Phase" and
    "Vanta Speed". All arithmetic is single precision and indices and degrees are
    truncated, so that a text typed back gives the value that shows it.
*/
struct PlinthVantaParameterTexts
{
    static constexpr int numDivisions = 19;

    /** "4 BARS" .. "1/32" for indices 0..18, empty outside. */
    static juce::String divisionText (int index);

    /** Length of a division in whole notes (4 for "4 BARS", 1/24 for "1/16T"). */
    static double divisionLengthInWholeNotes (int index);

    /** Index of a synced rate value: the integer part of value * 18, or -1 when that is
        not 0..18. */
    static int divisionIndex (float normalisedRate);

    /** Free rate in Hz of a normalised value: 0.01 Hz to 2000 Hz, logarithmic. */
    static float freeRateHz (float normalisedRate);

    static juce::String lfoRateText (float normalisedRate, bool synced);
    static float lfoRateValue (const juce::String& text, bool synced);

    static juce::String lfoPhaseText (float normalisedPhase);
    static float lfoPhaseValue (const juce::String& text);

    /** Spin ramp time shown as 10 * s^2 seconds. */
    static juce::String vantaSpeedText (float normalisedSpeed);
    static float vantaSpeedValue (const juce::String& text);
};
