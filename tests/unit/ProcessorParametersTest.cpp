/*
 * Checks what the processor shows to a host: its parameter list and texts, the click state that
 * rate changes drive, the published display phase and the bus layouts it accepts. Most tests share
 * a fixture that owns one processor, set a normalised parameter value and read back the text or
 * state that follows. The text rules are tested through the parameters and also directly on
 * PlinthVantaParameterTexts, where values outside 0 to 1 can be passed in. The dirty flag and the
 * click members keep their values between changes, so the tests reset them by hand before the
 * change they measure.
 */
#include "plugin/PlinthVantaParameterTexts.h"
#include "plugin/PlinthVantaProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// The degree sign is written as its two UTF-8 bytes, so the result does not depend on the encoding
// of the source. The number has 64 bits because one test expects 3600000000, which a 32-bit int
// cannot hold.
juce::String degrees (juce::int64 n) { return juce::String (n) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")); }
} // namespace

// Google Test builds a new fixture object for each test, so a value set in one test is never seen
// by the next.
class ProcessorParameters : public ::testing::Test
{
protected:
    PlinthVantaProcessor processor;

    juce::RangedAudioParameter& parameter (int index)
    {
        // The result of the cast is dereferenced at once, so the index must name an existing
        // parameter that is a RangedAudioParameter.
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    // Takes the normalised ends 0 and 1. It uses setValue and not setValueNotifyingHost, as the
    // tests need the new value but no host notification.
    void setSync (bool on) { processor.lfoSync->setValue (on ? 1.0f : 0.0f); }
};

// Parameters are compared by index, so inserting or reordering one fails here. The IDs also serve
// as attribute names in the saved state, which means that a renamed ID would no longer find its
// stored value.
TEST_F (ProcessorParameters, TwelveParametersInOrderWithIdsAndDefaults)
{
    struct Expected
    {
        const char* name;
        const char* id;
        float defaultValue;
        const char* defaultText;
    };

    // The rate default 0.6666667 is 12/18, the division with index 12, shown as "1/8".
    const std::vector<Expected> expected {
        { "LFO Rate", "LFORate", 0.6666667f, "1/8" },   { "LFO Phase", "LFOPhase", 0.0f, "0" },
        { "LFO Wave", "LFOWave", 0.0f, "SINE" },        { "LFO Sync", "LFOSync", 1.0f, "on" },
        { "Balance", "Balance", 0.5f, "50%" },          { "Tremolo", "Tremolo", 1.0f, "100%" },
        { "Vibrato", "Vibrato", 1.0f, "100%" },         { "Panner", "Panner", 0.0f, "0%" },
        { "Vanta", "Vanta", 1.0f, "Start" },            { "Vanta Speed", "VantaSpeed", 0.5f, "2.50sec" },
        { "Mix", "Mix", 1.0f, "100%" },                 { "Bypass", "Bypass", 1.0f, "on" },
    };

    // Stops the test on a wrong count, because the loop below indexes the parameter list by the
    // size of the table.
    ASSERT_EQ (processor.getParameters().size(), (int) expected.size());

    for (int i = 0; i < (int) expected.size(); ++i)
    {
        auto& p = parameter (i);
        EXPECT_EQ (p.getName (100), expected[(size_t) i].name);
        EXPECT_EQ (p.getParameterID(), expected[(size_t) i].id);
        EXPECT_EQ (p.getDefaultValue(), expected[(size_t) i].defaultValue) << expected[(size_t) i].name;
        EXPECT_EQ (p.getValue(), expected[(size_t) i].defaultValue) << expected[(size_t) i].name;
        // Only the start is compared because the table leaves out endings such as the degree sign
        // after the phase.
        EXPECT_TRUE (p.getCurrentValueAsText().startsWith (expected[(size_t) i].defaultText)) << p.getCurrentValueAsText();
    }

    EXPECT_EQ (processor.getName(), "Plinth Vanta");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_TRUE (processor.hasEditor());
}

TEST_F (ProcessorParameters, SyncedRateTexts)
{
    setSync (true);
    auto& rate = *processor.lfoRate;

    // A synced rate is multiplied by 18 and cut to an integer to pick the division: 0.0 gives
    // index 0, 0.5 gives 9 and 1.0 gives 18.
    EXPECT_EQ (rate.getText (0.0f, 0), "4 BARS");
    EXPECT_EQ (rate.getText (1.0f, 0), "1/32");
    EXPECT_EQ (rate.getText (0.5f, 0), "1/4");
    EXPECT_EQ (rate.getText (0.6666667f, 0), "1/8");

    EXPECT_FLOAT_EQ (rate.getValueForText ("1/4"), 0.5f);
    EXPECT_FLOAT_EQ (rate.getValueForText ("1"), 3.0f / 18.0f);
    // The divisions are not sorted by length: "1/64" has index 11, while "1/32" is the last one at
    // 18.
    EXPECT_FLOAT_EQ (rate.getValueForText ("1/64"), 11.0f / 18.0f);

    for (int i = 0; i < PlinthVantaParameterTexts::numDivisions; ++i)
    {
        const auto text = PlinthVantaParameterTexts::divisionText (i);
        // Round trip of each division. If index / 18 times 18 came out just below the index, the
        // cut to an integer would show the division before it.
        EXPECT_EQ (rate.getText (rate.getValueForText (text), 0), text);
    }
}

TEST_F (ProcessorParameters, FreeRateTexts)
{
    setSync (false);
    auto& rate = *processor.lfoRate;

    // Above zero the expected rates follow 0.01 * 200000^value: 0.5 gives the square root of 20,
    // about 4.47, and 0.75 gives 94.6. Zero itself reads 0.00 and not 0.01. The small rates have
    // two decimals, those from 34.2 up have one.
    const std::vector<std::pair<float, const char*>> cases { { 0.0f, "0.00 Hz" }, { 0.5f, "4.47 Hz" }, { 0.75f, "94.6 Hz" }, { 1.0f, "2000.0 Hz" }, { 0.6666667f, "34.2 Hz" } };
    for (auto [value, text] : cases)
        EXPECT_EQ (rate.getText (value, 0), text) << value;

    // The inverse of the curve: log (100 / 0.01) / log (200000) = 9.2103 / 12.2061 = 0.75457. The
    // tolerance covers the rounding of that literal.
    EXPECT_NEAR (rate.getValueForText ("100 Hz"), 0.75457f, 1.0e-5f);
    EXPECT_FLOAT_EQ (rate.getValueForText ("2000"), 1.0f);
    // Text without a number and a negative rate both end at 0 and are not reported as errors.
    EXPECT_EQ (rate.getValueForText ("fast"), 0.0f);
    EXPECT_EQ (rate.getValueForText ("-4"), 0.0f);
}

TEST_F (ProcessorParameters, PhaseAndSpeedTexts)
{
    auto& phase = *processor.lfoPhase;
    auto& speed = *processor.vantaSpeed;

    EXPECT_EQ (phase.getText (0.5f, 0), degrees (180));
    // 0.999 * 360 is 359.64 and is cut to 359, so a phase below 1 is not shown as 360.
    EXPECT_EQ (phase.getText (0.999f, 0), degrees (359));
    EXPECT_FLOAT_EQ (phase.getValueForText ("90"), 0.25f);
    EXPECT_EQ (phase.getValueForText ("none"), 0.0f);

    // Both texts agree with ten seconds times the square of the value: 0.5 gives 2.50 and 1.0
    // gives 10.00.
    EXPECT_EQ (speed.getText (0.5f, 0), "2.50sec");
    EXPECT_EQ (speed.getText (1.0f, 0), "10.00sec");
    EXPECT_FLOAT_EQ (speed.getValueForText ("10"), 1.0f);
    EXPECT_EQ (speed.getValueForText ("slow"), 0.0f);
    EXPECT_EQ (speed.getValueForText ("-5"), 0.0f);
}

TEST (ParameterTexts, NumberWordsAndValuesBeyondTheRange)
{
    using Texts = PlinthVantaParameterTexts;
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Common number parsers accept these words as NaN or infinity. Here they must read as 0
    // whatever their case, sign, leading blanks or unit, so that typed text cannot bring a NaN
    // into a parameter.
    for (auto* text : { "nan", "NaN Hz", "inf", "-infinity", "  +nan" })
    {
        EXPECT_EQ (Texts::lfoRateValue (text, false), 0.0f) << text;
        EXPECT_EQ (Texts::lfoPhaseValue (text), 0.0f) << text;
        EXPECT_EQ (Texts::vantaSpeedValue (text), 0.0f) << text;
    }

    // Digits are treated differently from words: 1e39 is above the largest float, about 3.4e38,
    // and comes back as infinity. A caller therefore has to expect a result beyond 1.
    EXPECT_EQ (Texts::lfoRateValue ("1e39", false), inf);
    EXPECT_EQ (Texts::lfoPhaseValue ("1e39"), inf);

    // the integer part of the product, whatever its size
    EXPECT_EQ (Texts::lfoPhaseText (1.0e7f), degrees (3600000000));
    EXPECT_EQ (Texts::lfoPhaseText (-0.05f), degrees (-18));
    // Converting NaN to an integer is undefined in C++, so it needs a result of its own, which is
    // 0.
    EXPECT_EQ (Texts::lfoPhaseText (nan), degrees (0));

    // a product with an integer part outside 0..18 is not a division
    const std::vector<std::pair<float, int>> indices { { -0.05f, 0 }, { -1.0f / 18.0f, -1 }, { 1.0f, 18 }, { 1.06f, -1 },
                                                       { inf, -1 }, { -inf, -1 }, { nan, -1 }, { 1.0e30f, -1 } };
    // The cut goes towards zero: -0.05 * 18 = -0.9 still gives index 0, while 1.06 * 18 = 19.08
    // gives 19, which is past the last division and returns -1.
    for (auto [value, index] : indices)
        EXPECT_EQ (Texts::divisionIndex (value), index) << value;

    EXPECT_EQ (Texts::lfoRateText (-0.05f, true), "4 BARS");
    // Minus infinity is no division, so even with sync on the text comes from the free-running
    // form.
    EXPECT_EQ (Texts::lfoRateText (-inf, true), "0.00 Hz");
}

TEST_F (ProcessorParameters, RateTextsFallBackToFreeWithoutASyncParameter)
{
    EXPECT_EQ (PlinthVantaParameterTexts::lfoRateText (0.5f, false), "4.47 Hz");
    // 2.0 * 18 = 36 is not a division, so a rate text in Hz appears although sync is on.
    EXPECT_EQ (PlinthVantaParameterTexts::lfoRateText (2.0f, true).endsWith (" Hz"), true);
}

TEST_F (ProcessorParameters, EveryChangeRaisesTheDirtyFlagAndRateArmsTheNextClick)
{
    processor.dirty.store (false);
    processor.clicks.playing.store (false);
    processor.clicks.index.store (0);

    processor.mix->setValue (0.3f);
    // exchange reads the flag and clears it in one step, so the next check sees only the change
    // made after this one.
    EXPECT_TRUE (processor.dirty.exchange (false));
    EXPECT_FALSE (processor.clicks.playing.load());
    EXPECT_EQ (processor.clicks.index.load(), 0);

    // Sets the value the parameter already has: there must be no shortcut for an unchanged value.
    processor.lfoRate->setValue (processor.lfoRate->getValue());
    EXPECT_TRUE (processor.dirty.exchange (false));
    EXPECT_TRUE (processor.clicks.playing.load()) << "a set to the current value still arms a click";
    EXPECT_EQ (processor.clicks.index.load(), 1) << "the first click played is slot 1";
    EXPECT_EQ (processor.clicks.position.load(), 0.0);
    // The offset has no fixed expected value, only the half-open range from 0 up to but not
    // including 0.5.
    EXPECT_GE (processor.clicks.speedOffset.load(), 0.0);
    EXPECT_LT (processor.clicks.speedOffset.load(), 0.5);
}

TEST_F (ProcessorParameters, ClickIndexCyclesThroughTheSixSlotsWhileSwitchedOff)
{
    // The slot index must advance even while the click samples are switched off.
    processor.clickSamplesEnabled.store (false);
    processor.clicks.index.store (0);

    std::vector<int> sequence;
    for (int i = 0; i < 7; ++i)
    {
        processor.clicks.playing.store (false); // the audio path ended the previous click
        processor.lfoRate->setValue (0.1f * (float) i);
        sequence.push_back (processor.clicks.index.load());
    }

    // The index moves on before it is used, so the first slot is 1. The sixth change wraps from 5
    // to 0, and the seventh shows that the cycle goes on.
    EXPECT_EQ (sequence, (std::vector<int> { 1, 2, 3, 4, 5, 0, 1 }));
}

TEST_F (ProcessorParameters, APlayingClickRestartsAboutOneTimeInFour)
{
    int restarts = 0;
    constexpr int trials = 4000;

    for (int i = 0; i < trials; ++i)
    {
        // Set again in each round, so that every trial starts with a click that is playing.
        processor.clicks.playing.store (true);
        const auto before = processor.clicks.index.load();
        processor.lfoRate->setValue (0.5f);
        // A restart shows only as a changed index. With six slots the next index always differs
        // from the current one, so no restart is missed.
        restarts += processor.clicks.index.load() != before ? 1 : 0;
    }

    // With a chance of one in four, 4000 trials give 1000 restarts on average with a standard
    // deviation of about 27. The margin of 200 is over seven deviations, so chance alone
    // practically never fails the test.
    EXPECT_GT (restarts, trials / 4 - 200);
    EXPECT_LT (restarts, trials / 4 + 200);
}

TEST_F (ProcessorParameters, ClickSamplesAreDecodedAsDistinctMonoBuffers)
{
    for (size_t i = 0; i < processor.clicks.buffers.size(); ++i)
    {
        const auto& buffer = processor.clicks.buffers[i];
        EXPECT_EQ (buffer.getNumChannels(), 1);
        EXPECT_GT (buffer.getNumSamples(), 100);
        EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.1f);

        // Different lengths are enough to show that two slots do not hold the same sample.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE (buffer.getNumSamples(), processor.clicks.buffers[j].getNumSamples()) << i << " " << j;
    }
}

TEST (ClickReaders, DataThatDoesNotDecodeGivesNoReaderAndFreesItsStreamOnce)
{
    juce::FlacAudioFormat flac;
    const std::vector<char> notFlac (512, 'x');

    // Repeated because a stream freed twice damages the heap, which may only show in a later
    // allocation.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (PlinthVantaProcessor::openClickReader (flac, notFlac.data(), notFlac.size()), nullptr);

    PlinthVantaProcessor processor;
    ASSERT_NE (processor.clicks.readers[0], nullptr);
    EXPECT_EQ (processor.clicks.readers[0]->sampleRate, 44100.0);
}

TEST_F (ProcessorParameters, TheDisplayPhaseIsPublishedAfterEveryBlock)
{
    processor.lfoSync->setValue (0.0f);
    processor.prepareToPlay (44100.0, 64);
    EXPECT_EQ (processor.displayPhase.load(), processor.engine.displayLfo.rampValue);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    std::vector<double> phases;

    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        // The published phase must be an exact copy of the oscillator's ramp value, so no
        // tolerance is given.
        EXPECT_EQ (processor.displayPhase.load(), processor.engine.displayLfo.rampValue) << block;
        phases.push_back (processor.displayPhase.load());
    }

    // Without this check a phase that stands still would pass. A cycle at the default free rate of
    // 34.2 Hz lasts about 29 ms, while the seven blocks between the two readings cover about 10
    // ms.
    EXPECT_NE (phases.front(), phases.back()) << "the display oscillator runs";
}

TEST_F (ProcessorParameters, BaseStartsWithItsDefaultsAndStoresEveryBypassRequest)
{
    EXPECT_EQ (processor.sampleRate, 44100.0);
    EXPECT_EQ (processor.blockSize, 256);
    EXPECT_EQ (processor.editorPreferences.editorTimerInterval, 55);
    EXPECT_EQ (processor.parameterCounter, 0);
    EXPECT_EQ (processor.position.bpm, 120.0);
    EXPECT_EQ (processor.position.timeSigNumerator, 4);
    EXPECT_EQ (processor.position.timeSigDenominator, 4);
    EXPECT_FALSE (processor.position.isPlaying);
    EXPECT_EQ (processor.playHead, nullptr);
    EXPECT_EQ (processor.getCurrentPresetPath(), "Init");

    processor.setSoftBypass (true);
    const auto engaged = processor.engine.softBypass;
    // Cleared by hand so that the second request can be seen to set it again. The gains below must
    // stay as they were, since a repeated request may not restart the fade.
    processor.bypassState = false;
    processor.setSoftBypass (true);
    EXPECT_TRUE (processor.bypassState) << "a repeated request is still stored";
    EXPECT_EQ (processor.engine.softBypass.wetOut.gain, engaged.wetOut.gain);
    EXPECT_EQ (processor.engine.softBypass.dryIn.gain, engaged.dryIn.gain);
    EXPECT_TRUE (processor.engine.softBypass.engaged);
}

TEST (BusLayouts, ProductRule)
{
    PlinthVantaProcessor processor;
    using Set = juce::AudioChannelSet;

    auto layout = [] (Set in, Set out, Set side, Set extraOut = Set::disabled())
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses = { in, side };
        l.outputBuses = { out };
        // A disabled set in the list would still count as a second output bus, so the bus is added
        // only when it is wanted.
        if (! extraOut.isDisabled())
            l.outputBuses.add (extraOut);
        return l;
    };

    // The rule is the same for each side chain shown: the output may be as wide as the input or
    // wider, never narrower, and a second output bus is refused.
    for (auto side : { Set::disabled(), Set::mono(), Set::stereo() })
    {
        EXPECT_TRUE (processor.isBusesLayoutSupported (layout (Set::mono(), Set::mono(), side)));
        EXPECT_TRUE (processor.isBusesLayoutSupported (layout (Set::mono(), Set::stereo(), side)));
        EXPECT_TRUE (processor.isBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), side)));
        EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::stereo(), Set::mono(), side)));
        EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), side, Set::mono())));
    }

    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::create5point1())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::disabled(), Set::stereo(), Set::disabled())));

    // the base rule does not look past the main buses
    auto& base = static_cast<TrellisProcessor&> (processor);
    // The qualified name switches off virtual dispatch; a plain call through the reference would
    // run the derived rule again.
    EXPECT_TRUE (base.TrellisProcessor::isBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::create5point1(), Set::mono())));
    EXPECT_FALSE (base.TrellisProcessor::isBusesLayoutSupported (layout (Set::stereo(), Set::mono(), Set::disabled())));
}

TEST (BusLayouts, DeclaredBuses)
{
    PlinthVantaProcessor processor;
    // The counts are asserted first because getBus returns a null pointer for an index out of
    // range, and the lines below dereference it.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_EQ (processor.getBus (true, 0)->getNumberOfChannels(), 2);
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled()) << "the side chain starts disabled";
    EXPECT_EQ (processor.getBus (false, 0)->getNumberOfChannels(), 2);
}
