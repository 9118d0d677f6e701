/*
 * Fixes how the float, choice and bool parameters turn host values and texts into stored values,
 * and how ramps carry those values to the audio side. setValue stores the value and calls the
 * callback, and for a float parameter it also sets ramp targets, which nextSmoothedValue
 * approaches sample by sample. The tests cover clamping, rounding, text conversion, NaN and
 * infinity. The last one compares ParameterRamp, which takes targets between two reads, with a
 * LinearRamp that is set in place.
 */
#include "trellis/audio/ParameterRamp.h"
#include "trellis/audio/TrellisParameterBool.h"
#include "trellis/audio/TrellisParameterChoice.h"
#include "trellis/audio/TrellisParameterFloat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using namespace trellis;

namespace
{
struct CallbackLog
{
    std::vector<std::pair<juce::String, float>> calls;

    ValueChangedCallback callback()
    {
        // The callback keeps a pointer to this log, so the log must stay where it is and outlive
        // the parameter; declaring it before the parameter ensures that.
        return [this] (const juce::String& name, float value) { calls.emplace_back (name, value); };
    }
};

const juce::StringArray tenWaves { "SINE", "TRIANGLE", "RAMP UP", "RAMP DOWN", "SQUARE",
                                   "SINE UP", "SINE DOWN", "EXP UP", "EXP DOWN", "S&H" };
} // namespace

TEST (ParameterIdentity, IdIsTheNameWithoutBlanks)
{
    TrellisParameterFloat speed ({ "Vanta Speed", 1 }, 0.5f, {}, { 0.0f, 1.0f });
    EXPECT_EQ (speed.getParameterID(), "VantaSpeed");
    EXPECT_EQ (speed.getName (100), "Vanta Speed");
    EXPECT_EQ (speed.getName (5), "Vanta");
    EXPECT_EQ (speed.getVersionHint(), 1);
    EXPECT_TRUE (speed.isAutomatable());
    EXPECT_FALSE (speed.isMetaParameter());
}

TEST (ParameterFloat, ConstructionCallsTheCallbackTwiceAndOthersNever)
{
    CallbackLog floatLog, choiceLog, boolLog;
    TrellisParameterFloat f ({ "Mix", 1 }, 0.25f, floatLog.callback(), { 0.0f, 1.0f });
    TrellisParameterChoice c ({ "LFO Wave", 1 }, 0.0f, choiceLog.callback(), tenWaves);
    TrellisParameterBool b ({ "Vanta", 1 }, boolLog.callback(), { "Stop", "Start" });

    // The float parameter reports its default twice while it is being built, so a test that counts
    // later calls has to clear the log first.
    ASSERT_EQ (floatLog.calls.size(), 2u);
    EXPECT_EQ (floatLog.calls[0].first, "Mix");
    EXPECT_FLOAT_EQ (floatLog.calls[0].second, 0.25f);
    EXPECT_FLOAT_EQ (floatLog.calls[1].second, 0.25f);
    EXPECT_TRUE (choiceLog.calls.empty());
    EXPECT_TRUE (boolLog.calls.empty());
}

TEST (ParameterFloat, CallbackNameIsCutToFiftyCharacters)
{
    CallbackLog log;
    const auto longName = juce::String::repeatedString ("ab", 40);
    TrellisParameterFloat f ({ longName, 1 }, 0.0f, log.callback(), { 0.0f, 1.0f });
    ASSERT_FALSE (log.calls.empty());
    EXPECT_EQ (log.calls.back().first, longName.substring (0, 50));
}

TEST (ParameterFloat, SettingTheSameValueTwiceCallsBackTwiceAndLeavesTheRampAlone)
{
    CallbackLog log;
    TrellisParameterFloat f ({ "Mix", 1 }, 1.0f, log.callback(), { 0.0f, 1.0f });
    f.prepareRamps (44100.0);
    log.calls.clear();

    f.setValue (0.5f);
    // A new target shows in the ramp's state only after sync or the next read, so sync comes
    // before each look at it.
    f.valueRamp.sync();
    // 0.01 s at 44100 Hz. After 100 values 341 steps are left, and setting 0.5 again must keep
    // that count; a restart would stretch the glide.
    EXPECT_EQ (f.valueRamp.state().countdown, 441);
    for (int i = 0; i < 100; ++i)
        f.nextSmoothedValue();
    const auto midGlide = f.valueRamp.state();

    f.setValue (0.5f);
    f.valueRamp.sync();
    EXPECT_EQ (log.calls.size(), 2u);
    EXPECT_EQ (f.valueRamp.state().countdown, midGlide.countdown);
    EXPECT_EQ (f.valueRamp.state().current, midGlide.current);
}

TEST (ParameterFloat, ClampsToTheRangeButTheNormalisedRampSeesTheRawValue)
{
    TrellisParameterFloat f ({ "Mix", 1 }, 0.0f, {}, { 0.0f, 1.0f });
    f.setValue (1.5f);
    EXPECT_EQ (f.value.load(), 1.0f);
    EXPECT_EQ (f.getValue(), 1.0f);
    f.normalisedRamp.sync();
    // The stored value is clamped to 1 but this ramp receives 1.5, so its target can lie outside 0
    // to 1.
    EXPECT_EQ (f.normalisedRamp.state().target, 1.5f);

    f.setValue (-3.0f);
    EXPECT_EQ (f.value.load(), 0.0f);
}

TEST (ParameterFloat, RampGlideLengthFollowsThePreparedRate)
{
    for (auto [rate, expectedSteps] : { std::pair { 44100.0, 441 }, { 48000.0, 480 }, { 96000.0, 960 } })
    {
        TrellisParameterFloat f ({ "Tremolo", 1 }, 1.0f, {}, { 0.0f, 1.0f });
        f.prepareRamps (rate);
        EXPECT_EQ (f.nextSmoothedValue(), 1.0f) << "a prepared ramp starts settled on its target";

        f.setValue (0.0f);
        int samples = 0;
        float last = 1.0f;
        // Ends when the glide lands exactly on 0; the limit stops the loop if it never does. The
        // expected counts are 0.01 s of samples at each rate.
        while (last != 0.0f && samples < 10000)
        {
            last = f.nextSmoothedValue();
            ++samples;
        }
        EXPECT_EQ (samples, expectedSteps) << rate;
        EXPECT_EQ (f.nextSmoothedValue(), 0.0f);
    }
}

// The interval decides the decimals: 0.25 needs two, 1 needs none, and a continuous range shows
// seven. The second argument of getText limits the length, with 0 for no limit, so 0.5 reads
// 0.5000000 in full and 0.50 at length 4.
TEST (ParameterFloat, RangeFormWithoutTextFunctionsUsesTheIntervalDecimals)
{
    TrellisParameterFloat quarter ({ "Q", 1 }, 0.5f, juce::NormalisableRange<float> (0.0f, 10.0f, 0.25f), {}, {}, {});
    EXPECT_EQ (quarter.getText (0.5f, 100), "5.00");
    EXPECT_FLOAT_EQ (quarter.getValueForText ("2.5"), 0.25f);

    TrellisParameterFloat whole ({ "W", 1 }, 0.5f, juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f), {}, {}, {});
    EXPECT_EQ (whole.getText (0.3f, 100), "3");

    TrellisParameterFloat continuous ({ "C", 1 }, 0.5f, juce::NormalisableRange<float> (0.0f, 1.0f), {}, {}, {});
    EXPECT_EQ (continuous.getText (0.5f, 0), "0.5000000");
    EXPECT_EQ (continuous.getText (0.5f, 4), "0.50");
}

TEST (ParameterFloat, NumStepsIsAlwaysIntMax)
{
    // This range has only five positions, yet the step count does not follow the interval.
    TrellisParameterFloat stepped ({ "S", 1 }, 0.0f, juce::NormalisableRange<float> (0.0f, 4.0f, 1.0f), {}, {}, {});
    TrellisParameterFloat percent ({ "P", 1 }, 0.0f, {}, { 0.0f, 1.0f });
    EXPECT_EQ (stepped.getNumSteps(), INT_MAX);
    EXPECT_EQ (percent.getNumSteps(), INT_MAX);
}

TEST (ParameterFloat, PercentTextsTruncateTheSinglePrecisionProduct)
{
    TrellisParameterFloat p ({ "Balance", 1 }, 0.5f, {}, { 0.0f, 1.0f });
    // 0.53f lies slightly below 0.53, and times 100 in single precision gives about 52.999996,
    // which truncates to 52. Rounding would give 53, and 100 for 0.999.
    const std::vector<std::pair<float, const char*>> cases { { 0.53f, "52%" }, { 0.999f, "99%" }, { 1.0f, "100%" }, { 0.005f, "0%" }, { 0.5f, "50%" } };

    for (auto [normalised, text] : cases)
        EXPECT_EQ (p.getText (normalised, 0), text) << normalised;

    // Typed numbers are percent: 250 means 2.5 and clamps to 1. Text without a number counts as 0.
    EXPECT_FLOAT_EQ (p.getValueForText ("25%"), 0.25f);
    EXPECT_FLOAT_EQ (p.getValueForText ("250"), 1.0f);
    EXPECT_FLOAT_EQ (p.getValueForText ("loud"), 0.0f);
}

TEST (ParameterChoice, MapsHalvesToTheEvenNeighbour)
{
    CallbackLog log;
    TrellisParameterChoice c ({ "LFO Wave", 1 }, 0.0f, log.callback(), tenWaves);

    // 0.5 * 9 = 4.5 lies halfway and goes to the even 4. Both getValue and the callback then
    // report the snapped 4/9, not the 0.5 that was set.
    c.setValue (0.5f);
    EXPECT_EQ (c.value.load(), 4.0f);
    EXPECT_FLOAT_EQ (c.getValue(), 4.0f / 9.0f);
    ASSERT_EQ (log.calls.size(), 1u);
    EXPECT_FLOAT_EQ (log.calls[0].second, 4.0f / 9.0f);

    EXPECT_EQ (c.getText (0.5f, 0), "SQUARE");
    EXPECT_EQ (c.getText (11.0f / 18.0f, 0), "SINE DOWN") << "5.5 goes to the even neighbour 6";
    EXPECT_EQ (c.getText (13.0f / 18.0f, 0), "SINE DOWN") << "6.5 goes to the even neighbour 6";
    EXPECT_EQ (c.getText (2.0f, 0), "S&H");
    EXPECT_EQ (c.getNumSteps(), 10);
    EXPECT_TRUE (c.isDiscrete());
}

TEST (ParameterChoice, TextsMapBackAndUnknownTextGivesTheFirstEntry)
{
    TrellisParameterChoice c ({ "LFO Wave", 1 }, 0.0f, {}, tenWaves);

    for (int i = 0; i < tenWaves.size(); ++i)
        EXPECT_FLOAT_EQ (c.getValueForText (tenWaves[i]), (float) i / 9.0f) << tenWaves[i];

    EXPECT_EQ (c.getValueForText ("sine"), 0.0f);
    EXPECT_EQ (c.getValueForText ("nonsense"), 0.0f);
}

TEST (ParameterBool, StoresTheValueAsSet)
{
    CallbackLog log;
    TrellisParameterBool b ({ "Bypass", 1 }, log.callback(), { "off", "on" });
    EXPECT_EQ (b.getValue(), 1.0f);
    EXPECT_EQ (b.getDefaultValue(), 1.0f);

    // Values are kept as they come, even above 1; only the text reduces them to two states, with
    // 0.49 still off.
    b.setValue (1.5f);
    EXPECT_EQ (b.getValue(), 1.5f);
    EXPECT_EQ (b.getText (b.getValue(), 0), "on");
    b.setValue (0.49f);
    EXPECT_EQ (b.getText (b.getValue(), 0), "off");
    EXPECT_EQ (log.calls.size(), 2u);
    EXPECT_TRUE (b.isBoolean());
    EXPECT_EQ (b.getNumSteps(), 2);
}

TEST (ParameterBool, WordListParser)
{
    TrellisParameterBool plain ({ "LFO Sync", 1 }, {}, { "off", "on" });
    TrellisParameterBool startStop ({ "Vanta", 1 }, {}, { "Stop", "Start" });

    // Words such as YES and Enabled count although they are not this parameter's labels, and case
    // is ignored. A leading number also decides: -3x reads as -3, which is not 0 and so means on.
    // Unknown words are off.
    const std::vector<std::pair<const char*, float>> plainCases {
        { "YES", 1.0f }, { "Enabled", 1.0f }, { "2", 1.0f }, { "on", 1.0f }, { " -3x", 1.0f },
        { "no", 0.0f }, { "abc", 0.0f }, { "", 0.0f }, { "OFF", 0.0f }, { "0", 0.0f },
    };
    for (auto [text, expected] : plainCases)
        EXPECT_EQ (plain.getValueForText (text), expected) << text;

    EXPECT_EQ (startStop.getValueForText ("start"), 1.0f);
    EXPECT_EQ (startStop.getValueForText ("Start"), 1.0f);
    EXPECT_EQ (startStop.getValueForText ("stop"), 0.0f);
    EXPECT_EQ (startStop.getText (1.0f, 0), "Start");
    EXPECT_EQ (startStop.getText (0.0f, 0), "Stop");
}

TEST (ParameterNonFinite, HostValuesReadAsTheNearestEndAndNaNAsZero)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<float, float>> cases { { nan, 0.0f }, { -nan, 0.0f }, { inf, 1.0f }, { -inf, 0.0f } };

    for (auto [host, expected] : cases)
    {
        CallbackLog log;
        TrellisParameterFloat f ({ "Mix", 1 }, 0.5f, log.callback(), { 0.0f, 1.0f });
        TrellisParameterChoice c ({ "LFO Wave", 1 }, 0.5f, log.callback(), tenWaves);
        TrellisParameterBool b ({ "Bypass", 1 }, log.callback(), { "off", "on" });
        f.prepareRamps (44100.0);
        b.prepareRamps (44100.0);
        // Drops the two calls made while building the float parameter, which leaves one call per
        // set to count.
        log.calls.clear();

        f.setValue (host);
        c.setValue (host);
        b.setValue (host);

        EXPECT_EQ (f.value.load(), expected) << host;
        EXPECT_EQ (f.getValue(), expected) << host;
        EXPECT_EQ (c.value.load(), expected * 9.0f) << host;
        EXPECT_EQ (b.getValue(), expected) << host;
        ASSERT_EQ (log.calls.size(), 3u) << "every set still calls back";
        for (auto& call : log.calls)
            EXPECT_FALSE (std::isnan (call.second));

        // 500 samples outlast the 441-step glide, so the value after them must be the target
        // itself.
        for (int i = 0; i < 500; ++i)
            EXPECT_FALSE (std::isnan (f.nextSmoothedValue())) << host;
        EXPECT_EQ (f.nextSmoothedValue(), expected);
        f.normalisedRamp.sync();
        // Unlike the finite 1.5 in the clamping test, an infinity is brought into 0 to 1 before it
        // reaches this ramp.
        EXPECT_EQ (f.normalisedRamp.state().target, expected);

        EXPECT_EQ (f.getText (host, 0), expected == 0.0f ? "0%" : "100%") << host;
        EXPECT_EQ (c.getText (host, 0), expected == 0.0f ? "SINE" : "S&H") << host;
        EXPECT_EQ (b.getText (host, 0), expected == 0.0f ? "off" : "on") << host;
    }
}

TEST (ParameterNonFinite, ATextParsedAsNaNGivesTheRangeStart)
{
    TrellisParameterFloat f ({ "F", 1 }, 0.5f, juce::NormalisableRange<float> (2.0f, 4.0f), {},
                             [] (const juce::String&) { return std::numeric_limits<float>::quiet_NaN(); }, {});
    // 0 is the normalised start of the range, which stands for 2.0 here.
    EXPECT_EQ (f.getValueForText ("anything"), 0.0f);

    TrellisParameterFloat percent ({ "P", 1 }, 0.5f, {}, { 0.0f, 1.0f });
    for (auto* text : { "nan", "inf", "-inf" })
        EXPECT_EQ (percent.getValueForText (text), 0.0f) << text;
    // 1e39 exceeds the largest float, about 3.4e38, but still reads as a number and clamps to the
    // top, whereas the word inf above gives 0.
    EXPECT_EQ (percent.getValueForText ("1e39"), 1.0f);
}

// The sets 0.9 then 0.2 are the hard case: 0.2 is already the target, so a hand-over that kept
// only the latest value would see no change, while the in-place ramp is sent to 0.9 and back. The
// sets 0.3 then 0.7 repeat this with 0.7.
TEST (ParameterRampHandOver, GlidesAsIfEachSetWereMadeInPlace)
{
    // sets made between two reads of the audio thread, as a host or an editor makes them
    const std::vector<std::vector<float>> setsBeforeRead {
        { 0.2f }, {}, {}, { 0.9f, 0.2f }, {}, { 0.2f }, {}, { 0.5f, 0.5f, 0.7f }, {}, { 0.3f, 0.7f }, {},
    };

    for (auto steps : { 441, 0 })
    {
        ParameterRamp handedOver;
        LinearRamp inPlace;
        handedOver.state().steps = steps;
        inPlace.steps = steps;

        for (const auto& sets : setsBeforeRead)
        {
            for (auto target : sets)
            {
                handedOver.setTarget (target);
                inPlace.setTarget (target);
            }

            // 40 samples per read are far fewer than 441 steps, so later targets arrive while a
            // glide is still under way.
            for (int i = 0; i < 40; ++i)
            {
                ASSERT_EQ (handedOver.next(), inPlace.next()) << steps;
                ASSERT_EQ (handedOver.state().countdown, inPlace.countdown) << steps;
            }
        }
    }
}
