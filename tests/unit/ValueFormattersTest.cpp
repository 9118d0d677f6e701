/*
 * Checks the conversions between parameter values and their texts, and the ranges that map values
 * to proportions from 0 to 1 and back. Tables of inputs and expected results drive the loops, and
 * function pointers let one loop serve a whole family of formatters or parsers. The tests share no
 * state, so they can run in any order. A failed row does not stop its loop; it prints its
 * interval, kind or text, which tells the rows apart.
 */
#include "trellis/audio/RangeKinds.h"
#include "trellis/audio/ValueFormatters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace trellis;

TEST (FormatWithIntervalDecimals, DecimalCountFollowsTheInterval)
{
    // An interval of 0 gives seven decimals. Otherwise the count is what the step itself needs:
    // 0.25 gives 2 and 2.5 gives 1, while a whole step such as 2 gives 0.
    const std::vector<std::pair<float, int>> cases { { 0.0f, 7 }, { 0.1f, 1 }, { 2.0f, 0 }, { 0.25f, 2 }, { 1.0f, 0 }, { 0.001f, 3 }, { 2.5f, 1 } };

    for (auto [interval, decimals] : cases)
        EXPECT_EQ (decimalsForInterval (interval), decimals) << interval;
}

TEST (FormatWithIntervalDecimals, TextsAndMaximumLength)
{
    EXPECT_EQ (formatWithIntervalDecimals (0.0f) (0.5f, 0.5f, 0), "0.5000000");
    // The last argument limits the characters of the whole text, not its decimals: 0.5000000 is
    // cut to 0.50. The 0 in the other calls sets no limit.
    EXPECT_EQ (formatWithIntervalDecimals (0.0f) (0.5f, 0.5f, 4), "0.50");
    EXPECT_EQ (formatWithIntervalDecimals (0.1f) (0.25f, 0.0f, 0), "0.2");
    EXPECT_EQ (formatWithIntervalDecimals (2.0f) (3.0f, 0.0f, 0), "3");
    // The interval alone would give no decimals, as for 3 above, but a value that is not whole
    // keeps its fraction.
    EXPECT_EQ (formatWithIntervalDecimals (2.0f) (2.5f, 0.0f, 0), "2.5");
}

TEST (ValueFormatters, FormatterFamily)
{
    struct Case
    {
        ValueToTextFunction formatter;
        float value;
        const char* text;
    };

    // The rows sit on the edges between formats. 999.5 already counts as kilohertz, because in
    // whole hertz it would round to 1000. Pan, width and offset cut towards zero, so -30.7 reads
    // 30L and 0.257 reads 25%. Bipolar percent is (2 * value - 1) * 100, so 0.75 gives +50%. A
    // gain of 0.00001 is 20 * log10 (0.00001) = -100 dB; only decibelToTextWithInfinity tells a
    // gain of 0 from that floor.
    const std::vector<Case> cases {
        { frequencyToText, 999.5f, "1.0kHz" },
        { frequencyToText, 440.0f, "440Hz" },
        { frequencyToText, 19.99f, "19.99Hz" },
        { frequencyToText, 0.05f, "0.050Hz" },
        { decibelToTextWithInfinity, 1.0f, "0.0 dB" },
        { decibelToTextWithInfinity, 0.0f, "-inf" },
        { decibelToTextWithInfinity, 0.00001f, "-100.0 dB" },
        { decibelToText, 0.0f, "-100.0 dB" },
        { decibelToText, -1.0f, "-100.0 dB" },
        { panToText, -30.7f, "30L" },
        { panToText, 12.9f, "12R" },
        { panToText, 0.0f, "Center" },
        { widthToText, 0.0f, "mono" },
        { widthToText, 0.5f, "off" },
        { widthToText, 1.0f, "wide" },
        { widthToText, 0.257f, "25%" },
        { bipolarPercentToText, 0.75f, "+50%" },
        { bipolarPercentToText, 0.25f, "-50%" },
        { bipolarPercentToText, 0.5f, "off" },
        { signedNumberToText, 1.25f, "+1.2" },
        { signedNumberToText, -1.0f, "-1.0" },
        { numberToText, 3.0f, "3.0" },
        { offsetToText, 3.7f, "+3" },
        { offsetToText, -3.7f, "-3" },
        { offsetToText, 0.0005f, "off" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.formatter (c.value, 0.0f, 0), c.text) << c.text;
}

TEST (ValueFormatters, ParserFamily)
{
    struct Case
    {
        TextToValueFunction parser;
        const char* text;
        float value;
    };

    // The parsers undo the formatters, with some rules of their own. The kilo prefix is
    // case-sensitive, so 1.5KHz reads as plain 1.5. -100 dB is the floor and becomes a gain of
    // exactly 0. An offset is pushed 0.0001 away from zero, so offsetToText, which cuts towards
    // zero, still shows 2 as +2. Text after the number is ignored.
    const std::vector<Case> cases {
        { panFromText, "30L", -30.0f },
        { panFromText, "30R", 30.0f },
        { panFromText, "Center", 0.0f },
        { bipolarPercentFromText, "+50%", 0.75f },
        { bipolarPercentFromText, "-50%", 0.25f },
        { bipolarPercentFromText, "off", 0.5f },
        { frequencyFromText, "1.5kHz", 1500.0f },
        { frequencyFromText, "1.5KHz", 1.5f },
        { decibelFromText, "0 dB", 1.0f },
        { decibelFromText, "-100", 0.0f },
        { offsetFromText, "2", 2.0001f },
        { offsetFromText, "-2", -2.0001f },
        { offsetFromText, "off", 0.0f },
        { numberFromText, "  -2.5e1xyz", -25.0f },
        { percentFromText, "50%", 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (c.parser (c.text), c.value) << c.text;
}

TEST (RangeKinds, BoundsOfEachKind)
{
    struct Case
    {
        int kind;
        float start, end;
        float expectedStart, expectedEnd;
    };

    // Kinds 0, 1, 8, 9, 10 and 11 have fixed bounds and ignore the ones passed in; 3 and 42 keep
    // theirs.
    const std::vector<Case> cases {
        { 0, 5.0f, 9.0f, 0.0f, 1.0f },     { 1, -1.0f, 3.0f, 0.0f, 1.0f },   { 9, 2.0f, 4.0f, 0.0f, 1.0f },
        { 8, 0.0f, 1.0f, -100.0f, 100.0f }, { 10, 0.0f, 1.0f, -100.0f, 100.0f }, { 11, 0.0f, 1.0f, -200.0f, 0.0f },
        { 3, 20.0f, 20000.0f, 20.0f, 20000.0f }, { 42, 2.0f, 6.0f, 2.0f, 6.0f },
    };

    for (const auto& c : cases)
    {
        const auto range = makeNormalisableRange ({ c.kind, c.start, c.end });
        EXPECT_EQ (range.start, c.expectedStart) << c.kind;
        EXPECT_EQ (range.end, c.expectedEnd) << c.kind;
        EXPECT_EQ (range.interval, 0.0f) << c.kind;
    }
}

TEST (RangeKinds, MappingsAndTheirInverses)
{
    struct Case
    {
        int kind;
        float start, end, proportion, value;
    };

    // Kind 2 depends on its start: from 0 it squares the proportion (4 * 0.5 * 0.5 = 1), while
    // from 10 to 1000 it is geometric (10 * 100^0.5 = 100). Kind 5 matches a fourth power, 16 *
    // 0.5^4 = 1, and kind 6 is linear, 2 + 4 * 0.25 = 3.
    const std::vector<Case> cases {
        { 2, 0.0f, 4.0f, 0.25f, 0.25f },
        { 2, 0.0f, 4.0f, 0.5f, 1.0f },
        { 2, 0.0f, 4.0f, 1.0f, 4.0f },
        { 2, 0.0f, 1.0f, 0.5f, 0.25f },
        { 2, 10.0f, 1000.0f, 0.5f, 100.0f },
        { 3, 20.0f, 20000.0f, 0.5f, 632.455566f },
        { 5, 0.0f, 16.0f, 0.5f, 1.0f },
        { 6, 2.0f, 6.0f, 0.25f, 3.0f },
        { 7, 0.0f, 4.0f, 0.5f, 1.0f },
        { 8, 0.0f, 0.0f, 0.75f, 50.0f },
        { 0, 0.0f, 0.0f, 0.3f, 0.3f },
    };

    for (const auto& c : cases)
    {
        const auto range = makeNormalisableRange ({ c.kind, c.start, c.end });
        EXPECT_NEAR (range.convertFrom0to1 (c.proportion), c.value, 1.0e-3f) << c.kind << " " << c.proportion;
        EXPECT_NEAR (range.convertTo0to1 (c.value), c.proportion, 1.0e-5f) << c.kind << " " << c.value;
    }

    // A negative value has no logarithm on this geometric range. It must come back as 0, and a NaN
    // would fail the comparison.
    EXPECT_EQ (makeNormalisableRange ({ 3, 20.0f, 20000.0f }).convertTo0to1 (-5.0f), 0.0f);
}

TEST (RangeKinds, KindZeroSnapsByClamping)
{
    const auto range = makeNormalisableRange ({ 0, 0.0f, 1.0f });
    EXPECT_EQ (range.snapToLegalValue (1.7f), 1.0f);
    EXPECT_EQ (range.snapToLegalValue (-0.2f), 0.0f);
    EXPECT_EQ (range.snapToLegalValue (0.37f), 0.37f);
}

TEST (ValueFormatters, NumberWordsReadAsNoNumber)
{
    const auto inf = std::numeric_limits<float>::infinity();
    // Words for NaN and infinity read as 0, but digits that overflow become infinity with their
    // sign. 1e39 is too large only for a float, 1e400 for a double as well, so both limits are
    // covered.
    const std::vector<std::pair<const char*, float>> cases {
        { "nan", 0.0f }, { " -NaN Hz", 0.0f }, { "inf", 0.0f }, { "+Infinity", 0.0f }, { "-inf%", 0.0f },
        { "1e39", inf }, { "1e400", inf }, { " -1e400", -inf }, { ".5e400", inf }, { "12abc", 12.0f },
    };

    for (auto [text, value] : cases)
    {
        EXPECT_EQ (numberFromText (text), value) << text;
        EXPECT_FALSE (std::isnan (percentFromText (text))) << text;
    }
}

TEST (ValueFormatters, TruncatedTextsOfValuesBeyondTheIntegerRange)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        ValueToTextFunction formatter;
        float value;
        const char* text;
    };

    // NaN counts as 0, and results outside the 64-bit integer range stop at its ends. The finite
    // rows pass the 32-bit limit of 2147483647: 3.0e7 as a percentage is 3000000000.
    const std::vector<Case> cases {
        { percentToText, nan, "0%" },
        { percentToText, 3.0e7f, "3000000000%" },
        { percentToText, -inf, "-9223372036854775808%" },
        { panToText, inf, "9223372036854775807R" },
        { panToText, -3.0e9f, "3000000000L" },
        { panToText, nan, "Center" },
        { frequencyToText, nan, "0Hz" },
        { widthToText, 5.0e7f, "5000000000%" },
        { offsetToText, -1.0e10f, "-10000000000" },
        { bipolarPercentToText, 1.0e30f, "+9223372036854775807%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.formatter (c.value, 0.0f, 0), c.text) << c.text;
}
