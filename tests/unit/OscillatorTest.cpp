/*
 * Pins down the LFO code from raw wave shapes up to whole blocks. The shape generator turns a
 * phase into a value, the oscillator adds a gliding frequency, a smoothed output and phase sync,
 * and the spin unit adds a run state with timed starts and stops. The timing tests draw a counted
 * number of values and then read the fields, so they depend on the exact call at which a glide or
 * state ends. The last two tests run one script both by block and sample by sample and require
 * identical results.
 */
#include "plugin/dsp/LfoOscillator.h"
#include "plugin/dsp/LfoOutputStage.h"
#include "plugin/dsp/LfoShapeGenerator.h"
#include "plugin/dsp/SpinLfo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
constexpr auto pi = juce::MathConstants<double>::pi;
constexpr auto twoPi = juce::MathConstants<double>::twoPi;

float rawShapeAt (int wave, double phase)
{
    LfoShapeGenerator generator;
    generator.setShapeWave (wave);
    generator.setShapePhase (phase);
    return generator.nextShapeValue();
}
} // namespace

TEST (LfoShapeTest, ShapesAtKeyPhases)
{
    struct Case
    {
        int wave;
        double phase;
        float expected;
    };

    // About 0.977: 4.1416 to the power -3.1416 is roughly 0.0115, and (1 - 0.0115) * 2 - 1 =
    // 0.977. Shape 8 is expected to mirror shape 7, hence the minus sign below.
    const auto expAtPi = (float) ((1.0 - std::pow (pi + 1.0, -pi)) * 2.0 - 1.0);

    // Shape 4 is probed on both sides of its jump: 3.14159 lies just below pi and still gives 1,
    // pi itself gives -1. Shapes 5 and 6 must be flat near the end of the cycle: a straight ramp
    // would be 1e-4 / pi, about 3.2e-5, short of its end, well outside the 1e-6 tolerance. The
    // numbers 11 and -1 name no shape and give 0.
    const Case cases[] = {
        { 0, 0.0, 0.0f },          { 0, pi / 2, 1.0f },        { 0, 3 * pi / 2, -1.0f },
        { 1, 0.0, 0.0f },          { 1, pi / 2, 1.0f },        { 1, pi, 0.0f },           { 1, 3 * pi / 2, -1.0f },
        { 2, 0.0, -1.0f },         { 2, pi, 0.0f },            { 2, 1.5 * pi, 0.5f },
        { 3, 0.0, 1.0f },          { 3, pi, 0.0f },            { 3, 1.5 * pi, -0.5f },
        { 4, 0.0, 1.0f },          { 4, 3.14159, 1.0f },       { 4, pi, -1.0f },          { 4, 6.0, -1.0f },
        { 5, 0.0, -1.0f },         { 5, twoPi - 1.0e-4, 1.0f },
        { 6, 0.0, 1.0f },          { 6, twoPi - 1.0e-4, -1.0f },
        { 7, 0.0, -1.0f },         { 7, pi, expAtPi },
        { 8, 0.0, 1.0f },          { 8, pi, -expAtPi },
        { 11, 1.0, 0.0f },         { -1, 1.0, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (rawShapeAt (c.wave, c.phase), c.expected, 1.0e-6f) << "wave " << c.wave << " at " << c.phase;
}

TEST (LfoShapeTest, SampleAndHoldDrawsOncePerHalfCycle)
{
    LfoShapeGenerator generator;
    generator.prepareShapeGenerator (1000.0);
    generator.setShapeWave (9);
    generator.phaseIncrement = twoPi / 100.0; // 100 samples per cycle

    auto changes = 0;
    auto previous = generator.nextShapeValue();

    for (int i = 1; i < 1000; ++i)
    {
        const auto v = generator.nextShapeValue();
        ASSERT_GE (v, -1.0f);
        ASSERT_LT (v, 1.0f);
        changes += v != previous ? 1 : 0;
        previous = v;
    }

    EXPECT_EQ (changes, 19); // ten cycles, a step at every half after the first value
}

// The two classes treat an out-of-range phase differently. The generator wraps 2 pi + 1 to 1 and
// turns a negative phase into 0. The oscillator clamps at the top instead: 7.0 becomes 2 pi, and 2
// pi itself is kept, so code that reads its phase must accept that value.
TEST (LfoShapeTest, ShapeGeneratorPhaseRules)
{
    LfoShapeGenerator generator;
    generator.resetLfoPhase (twoPi);
    EXPECT_EQ (generator.phase, 0.0);
    generator.setShapePhase (-1.0);
    EXPECT_EQ (generator.phase, 0.0);
    generator.setShapePhase (twoPi + 1.0);
    EXPECT_DOUBLE_EQ (generator.phase, 1.0);

    LfoOscillator oscillator;
    oscillator.setLfoPhase (twoPi);
    EXPECT_EQ (oscillator.getLfoPhase(), twoPi);
    oscillator.setLfoPhase (7.0);
    EXPECT_EQ (oscillator.getLfoPhase(), twoPi);
}

//==============================================================================
TEST (LfoOscillatorTest, StartsWithTheRampAtTheLowestRate)
{
    LfoOscillator oscillator;
    EXPECT_EQ (oscillator.frequency, 1.0);
    EXPECT_EQ (oscillator.frequencyRamp.target, 0.01f);
    EXPECT_EQ (oscillator.frequencyRamp.steps, 2205);
    EXPECT_EQ (oscillator.randomFilter.getCutoffFrequency(), 1000.0);
}

TEST (LfoOscillatorTest, FrequencyGlidesOverTheRampLength)
{
    LfoOscillator oscillator;
    oscillator.prepareLfo (44100.0);
    oscillator.setLfoFrequency (2.0);
    ASSERT_EQ (oscillator.frequencyRamp.countdown, 2205);

    for (int i = 0; i < 1000; ++i)
        oscillator.nextLfoValue();

    // the same frequency again starts no second glide
    oscillator.setLfoFrequency (2.0);
    EXPECT_EQ (oscillator.frequencyRamp.countdown, 1205);

    // 1000 + 1204 steps leave one to go, so the increment must still be short of its goal; the
    // 2205th step then lands on it exactly, not just within rounding.
    for (int i = 0; i < 1204; ++i)
        oscillator.nextLfoValue();

    EXPECT_LT (oscillator.phaseIncrement, 2.0 * twoPi / 44100.0);
    oscillator.nextLfoValue();
    EXPECT_EQ (oscillator.phaseIncrement, (double) 2.0f * twoPi / 44100.0);

    // another length applies to the next glide
    oscillator.setLfoRampTime (0.01);
    oscillator.setLfoFrequency (4.0);
    EXPECT_EQ (oscillator.frequencyRamp.countdown, 441);
}

TEST (LfoOscillatorTest, ZeroHertzFreezesThePhase)
{
    LfoOscillator oscillator;
    oscillator.prepareLfo (48000.0);
    oscillator.setLfoFrequency (0.0);
    // With the rate at 0 the filter's cutoff is expected just below half the sample rate, at
    // 23995.2 Hz, not at 0.
    EXPECT_EQ (oscillator.randomFilter.getCutoffFrequency(), 0.4999 * 48000.0);

    for (int i = 0; i < 2400; ++i)
        oscillator.nextLfoValue();

    const auto frozen = oscillator.getLfoPhase();
    oscillator.nextLfoValue();
    EXPECT_EQ (oscillator.phaseIncrement, 0.0);
    EXPECT_EQ (oscillator.getLfoPhase(), frozen);
}

TEST (LfoOscillatorTest, OutputPassesTheHundredHertzSmoother)
{
    LfoOscillator oscillator;
    oscillator.prepareLfo (44100.0);
    oscillator.setLfoWave (LfoOscillator::square);

    // One-pole smoother, y = a * x + b * y, with b about 0.9859 and a about 0.0141. The square
    // starts at 1 and y at 0, so the first output is a and the second a + b * a.
    const auto b = std::exp (-twoPi * 100.0 / 44100.0);
    const auto a = 1.0 - b;

    EXPECT_EQ (oscillator.nextLfoValue(), (float) a);
    EXPECT_EQ (oscillator.rampValue, -1.0); // the phase before the advance
    EXPECT_EQ (oscillator.nextLfoValue(), (float) (a + b * a));

    oscillator.setLfoAmplitude (0.5f);
    EXPECT_EQ (oscillator.amplitude.getTargetValue(), 0.5f);
    EXPECT_TRUE (oscillator.amplitude.isSmoothing());
}

TEST (LfoOscillatorTest, PhaseSyncFollowsHostTime)
{
    LfoOscillator oscillator;
    oscillator.prepareLfo (48000.0);
    // The sync takes the rate from the increment, so setting it here skips the frequency glide. At
    // 2 Hz, 1.125 s is 2.25 cycles, whose fraction 0.25 is the phase; an offset of pi adds half a
    // cycle. A time of -0.125 s is -0.25 cycles, which must wrap up to 0.75.
    oscillator.phaseIncrement = 2.0 * twoPi / 48000.0; // 2 Hz

    oscillator.syncLfoPhaseToTime (1.125, 0.0);
    EXPECT_NEAR (oscillator.getLfoPhase(), 0.25 * twoPi, 1.0e-9);

    oscillator.syncLfoPhaseToTime (1.125, pi);
    EXPECT_NEAR (oscillator.getLfoPhase(), 0.75 * twoPi, 1.0e-9);

    // before time 0 the phase still lands in one cycle
    oscillator.syncLfoPhaseToTime (-0.125, 0.0);
    EXPECT_NEAR (oscillator.getLfoPhase(), 0.75 * twoPi, 1.0e-9);

    // At 2e9 cycles from 0 a double keeps far fewer digits of the fraction, so only the range is
    // checked.
    oscillator.syncLfoPhaseToTime (-1.0e9, 0.0);
    EXPECT_GE (oscillator.getLfoPhase(), 0.0);
    EXPECT_LE (oscillator.getLfoPhase(), twoPi);
}

//==============================================================================
namespace
{
// Returns a prepared unit by value, already running or stopped. rampTime is the length in seconds
// of spin-ups and spin-downs; the 0.05 s glides of a running unit do not depend on it.
SpinLfo preparedSpin (double sampleRate, bool running, double rampTime = 0.01)
{
    SpinLfo spin;
    spin.prepareSpinLfo (sampleRate, running);
    spin.retimePhaseGlide();
    spin.rampTime = rampTime;
    return spin;
}
} // namespace

TEST (SpinLfoTest, DisplayRateMapping)
{
    struct Case
    {
        double rate, expected;
    };

    // Rates up to 0 map to 0. For 2000 the result is (100 + 0.95) / 12, about 8.41, on a line that
    // also passes through 1 / 12 at a rate of 1. Below 1 the curve leaves that line: 0.25 gives
    // half the result of 1.0.
    const Case cases[] = {
        { -1.0, 0.0 },
        { 0.0, 0.0 },
        { 0.25, 1.0 / 24.0 },
        { 1.0, 1.0 / 12.0 },
        { 2000.0, ((double) 0.05f * 2000.0 + (double) 0.95f) / 12.0 },
    };

    for (const auto& c : cases)
    {
        SpinLfo spin;
        spin.speedTarget = c.rate;
        EXPECT_EQ (spin.mapDisplayRate(), c.expected) << c.rate;
        // The mapped rate replaces speedTarget, so a second call without a new target would map
        // the mapped rate again.
        EXPECT_EQ (spin.speedTarget, c.expected);
    }

    SpinLfo fast;
    fast.speedTarget = 2000.0;
    EXPECT_NEAR (fast.mapDisplayRate(), 8.4, 0.02);
}

// State changes trail the glide by one call. The first call leaves StartSpinUp and takes step 1 of
// 500 (0.5 s at 1000 Hz), the 500th reaches 10 Hz while still SpinningUp, and the 501st switches
// to Running, which also shortens later glides to 50 steps.
TEST (SpinLfoTest, SpinsUpOverTheRampTimeThenRuns)
{
    auto spin = preparedSpin (1000.0, false, 0.5);
    spin.speedTarget = 10.0;
    spin.requestStart();
    EXPECT_EQ (spin.state, SpinLfo::StartSpinUp);

    spin.nextSpinValue();
    EXPECT_EQ (spin.state, SpinLfo::SpinningUp);
    EXPECT_EQ (spin.frequencyRamp.countdown, 499); // 500 steps, one taken

    for (int i = 0; i < 499; ++i)
        spin.nextSpinValue();

    EXPECT_EQ (spin.state, SpinLfo::SpinningUp);
    EXPECT_EQ (spin.phaseIncrement, 10.0 * twoPi / 1000.0);

    spin.nextSpinValue();
    EXPECT_EQ (spin.state, SpinLfo::Running);
    EXPECT_EQ (spin.frequencyRamp.steps, 50);

    // a running unit follows a new rate over 0.05 s; a start request leaves it running
    spin.speedTarget = 20.0;
    spin.requestStart();
    spin.nextSpinValue();
    EXPECT_EQ (spin.state, SpinLfo::Running);
    EXPECT_EQ (spin.frequencyRamp.countdown, 49);
}

// Halfway through 1000 steps the rate is near 50 Hz. The spin-down takes a full second of its own
// from there, whatever time the spin-up had used: its first step removes 1/1000 of the rate
// reached. Of the 1000 calls after that, 999 finish the glide and the last one sets Stopped.
TEST (SpinLfoTest, StopDuringSpinUpGlidesDownFromTheRateReached)
{
    auto spin = preparedSpin (1000.0, false, 1.0);
    spin.speedTarget = 100.0;
    spin.requestStart();

    for (int i = 0; i < 500; ++i)
        spin.nextSpinValue();

    const auto reached = spin.frequencyRamp.current;
    EXPECT_NEAR (reached, 50.0f, 0.2f);

    spin.requestStop();
    EXPECT_EQ (spin.state, SpinLfo::StartSpinDown);
    spin.nextSpinValue();
    EXPECT_EQ (spin.state, SpinLfo::SpinningDown);
    EXPECT_NEAR (spin.frequencyRamp.current, reached - reached / 1000.0f, 1.0e-3f);

    for (int i = 0; i < 1000; ++i)
        spin.nextSpinValue();

    EXPECT_EQ (spin.state, SpinLfo::Stopped);
    EXPECT_EQ (spin.phaseIncrement, 0.0);
}

TEST (SpinLfoTest, StoppedHoldsItsOutputAndGlidesToTheRestPhase)
{
    for (int wave = 0; wave < 10; ++wave)
    {
        auto spin = preparedSpin (44100.0, true);
        spin.setLfoWave (wave);
        spin.speedTarget = 3.0;
        spin.setLfoFrequency (3.0);

        for (int i = 0; i < 5000; ++i)
            spin.nextSpinValue();

        spin.setRestPhase (1.0);
        spin.requestStop();

        while (spin.state != SpinLfo::Stopped)
            spin.nextSpinValue();

        const auto held = spin.heldOutput;
        const auto stoppedAt = spin.getLfoPhase();
        // The full 0.05 s glide is still ahead when Stopped is reached, so the move to the rest
        // phase begins only then. The output must not follow the phase on its way, or a stopped
        // unit would still modulate.
        EXPECT_EQ (spin.phaseGlide.countdown, 2205);

        for (int i = 0; i < 2205; ++i)
            ASSERT_EQ (spin.nextSpinValue(), held) << "wave " << wave;

        EXPECT_EQ (spin.getLfoPhase(), (double) 1.0f) << "from " << stoppedAt;

        // restarting resumes from the rest phase
        spin.requestStart();
        spin.nextSpinValue();
        EXPECT_EQ (spin.state, SpinLfo::SpinningUp);
    }
}

TEST (SpinLfoTest, DisplayUnitNeverGlidesItsPhase)
{
    auto spin = preparedSpin (44100.0, true);
    spin.displayFlag = true;
    spin.setRestPhase (2.0);

    for (int i = 0; i < 1000; ++i)
        spin.nextSpinValue();

    spin.requestStop();

    while (spin.state != SpinLfo::Stopped)
        spin.nextSpinValue();

    const auto phase = spin.getLfoPhase();

    for (int i = 0; i < 3000; ++i)
        spin.nextSpinValue();

    EXPECT_EQ (spin.getLfoPhase(), phase);
}

// setRunState skips the spin-up that requestStart goes through: state and frequency take their
// final values before any sample is drawn. Preparing a stopped unit only aims the phase glide at
// the rest phase, with current still at 0.
TEST (SpinLfoTest, RunStateSetsAtOnce)
{
    SpinLfo spin;
    spin.restPhase = 2.0;
    spin.prepareSpinLfo (48000.0, false);
    EXPECT_EQ (spin.state, SpinLfo::Stopped);
    EXPECT_EQ (spin.frequency, 0.0);
    EXPECT_EQ (spin.phaseGlide.current, 0.0f);
    EXPECT_EQ (spin.phaseGlide.target, 2.0f);
    EXPECT_EQ (spin.frequencyRamp.steps, 2400);

    spin.speedTarget = 5.0;
    spin.setRunState (true);
    EXPECT_EQ (spin.state, SpinLfo::Running);
    EXPECT_EQ (spin.frequency, 5.0);
}

TEST (SpinLfoTest, ZeroRateStandsStillWhileRunning)
{
    auto spin = preparedSpin (48000.0, true);
    spin.speedTarget = 5.0;

    for (int i = 0; i < 5000; ++i)
        spin.nextSpinValue();

    spin.speedTarget = 0.0;

    // These calls cover the whole 0.05 s glide from 5 Hz to 0. A rate of 0 is not a stop: the unit
    // stays Running and its phase does not glide to the rest phase.
    for (int i = 0; i < 2400; ++i)
        spin.nextSpinValue();

    const auto phase = spin.getLfoPhase();

    for (int i = 0; i < 1000; ++i)
        spin.nextSpinValue();

    EXPECT_EQ (spin.state, SpinLfo::Running);
    EXPECT_EQ (spin.getLfoPhase(), phase);
}

TEST (SpinLfoTest, RestartAfterAStopSpinsUpFromTheRestPhase)
{
    auto spin = preparedSpin (1000.0, false, 0.2);
    spin.setRestPhase (juce::MathConstants<double>::halfPi);

    for (int i = 0; i < 100; ++i)
        spin.nextSpinValue();

    ASSERT_EQ (spin.getLfoPhase(), (double) (float) juce::MathConstants<double>::halfPi);

    spin.speedTarget = 5.0;
    spin.requestStart();
    spin.nextSpinValue();

    // a stopped unit never advanced its frequency glide, so the spin-up starts from where that
    // stood (its initial 0.01 Hz after preparation): the first step is 1/200 of the way to 5 Hz
    EXPECT_EQ (spin.frequencyRamp.current, 0.01f + (5.0f - 0.01f) / 200.0f);

    for (int i = 0; i < 199; ++i)
        spin.nextSpinValue();

    EXPECT_EQ (spin.frequencyRamp.current, 5.0f);
    spin.nextSpinValue();
    EXPECT_EQ (spin.state, SpinLfo::Running);
}

//==============================================================================
namespace
{
// Between blocks, what a parameter update may do to a unit and its followers.
struct Step
{
    int numSamples;
    // Called once for the block-wise units and once for their sample-wise copies, so it must act
    // only on its arguments.
    std::function<void (SpinLfo&, LfoOutputStage&, LfoOutputStage&)> before;
};

// Comparing bits tells 0 from -0, which == on floats takes as equal.
std::uint32_t bitsOf (float x) { return std::bit_cast<std::uint32_t> (x); }

// Every wave shape, with spin-ups and spin-downs that end within a block, a rate change, a
// rate of 0, amplitudes that glide over block boundaries, a phase a hair below 2 pi and
// blocks longer and shorter than any stretch the unit takes.
std::vector<Step> scriptedSteps()
{
    auto nothing = [] (SpinLfo&, LfoOutputStage&, LfoOutputStage&) {};
    // At 48000 Hz with a 0.03 s ramp a spin-down takes 1440 samples: 512 fall in the block that
    // requests the stop and the other 928 in the 3000 after it. The spin-up fits in its block of
    // 1500. The block of 1 sample falls inside the rate glide begun 333 samples earlier.
    return {
        { 3000, nothing }, // the glide to the first rate ends within the block
        { 1000, [] (SpinLfo&, LfoOutputStage& v, LfoOutputStage& a) { v.setAmplitude (0.7f); a.setAmplitude (0.2f); } },
        { 2000, nothing },
        { 333, [] (SpinLfo& u, LfoOutputStage&, LfoOutputStage&) { u.speedTarget = 7.5; } },
        { 1, nothing },
        { 2000, [] (SpinLfo& u, LfoOutputStage& v, LfoOutputStage&) { u.setLfoAmplitude (0.4f); v.setAmplitude (0.7f); } },
        { 129, [] (SpinLfo&, LfoOutputStage&, LfoOutputStage& a) { a.setAmplitude (0.0f); } },
        { 512, [] (SpinLfo& u, LfoOutputStage&, LfoOutputStage&) { u.requestStop(); } },
        { 3000, nothing },
        { 64, [] (SpinLfo& u, LfoOutputStage&, LfoOutputStage&) { u.setRestPhase (2.5); } },
        { 1500, [] (SpinLfo& u, LfoOutputStage&, LfoOutputStage&) { u.requestStart(); } },
        { 4000, [] (SpinLfo& u, LfoOutputStage&, LfoOutputStage&) { u.setLfoPhase (LfoShapes::twoPi - 1.0e-12); } },
        { 900, [] (SpinLfo& u, LfoOutputStage&, LfoOutputStage&) { u.speedTarget = 0.0; } },
        { 2500, [] (SpinLfo& u, LfoOutputStage&, LfoOutputStage&) { u.speedTarget = 311.0; } },
        { 77, [] (SpinLfo& u, LfoOutputStage&, LfoOutputStage&) { u.requestStop(); u.requestStart(); } },
        { 1024, nothing },
    };
}
} // namespace

TEST (SpinLfoTest, BlockWithFollowersGivesTheValuesOfSampleBySampleCalls)
{
    // Runs one number past the last shape, so an unknown shape goes through the block code too.
    for (int wave = 0; wave <= LfoWave::randomSmooth + 1; ++wave)
    {
        auto unit = preparedSpin (48000.0, true, 0.03);
        unit.setLfoWave (wave);
        unit.speedTarget = 4.47;
        LfoOutputStage vibrato, pan;
        vibrato.prepare (48000.0);
        pan.prepare (48000.0);
        // Seeded before the copies are made, so both sides draw the same random numbers.
        unit.random.setSeed (1);
        vibrato.random.setSeed (2);
        pan.random.setSeed (3);

        auto unitAlone = unit;
        auto vibratoAlone = vibrato, panAlone = pan;
        int sample = 0;

        for (const auto& step : scriptedSteps())
        {
            step.before (unit, vibrato, pan);
            step.before (unitAlone, vibratoAlone, panAlone);

            std::vector<float> o ((size_t) step.numSamples), v (o.size()), a (o.size());
            unit.processBlock (o.data(), { { vibrato, v.data() }, { pan, a.data() } }, step.numSamples);

            for (size_t i = 0; i < o.size(); ++i, ++sample)
            {
                // The unit must advance first, because each follower is handed the unit and has to
                // see it at the current sample.
                const auto expectedO = unitAlone.nextSpinValue();
                const auto expectedV = vibratoAlone.next (unitAlone);
                const auto expectedA = panAlone.next (unitAlone);
                ASSERT_EQ (bitsOf (o[i]), bitsOf (expectedO)) << "wave " << wave << ", sample " << sample;
                ASSERT_EQ (bitsOf (v[i]), bitsOf (expectedV)) << "wave " << wave << ", sample " << sample;
                ASSERT_EQ (bitsOf (a[i]), bitsOf (expectedA)) << "wave " << wave << ", sample " << sample;
            }

            // State is compared after each block as well, because a difference here could stay
            // hidden in the output until a later block.
            ASSERT_EQ (unit.getLfoPhase(), unitAlone.getLfoPhase()) << "wave " << wave;
            ASSERT_EQ (unit.rampValue, unitAlone.rampValue) << "wave " << wave;
            ASSERT_EQ (unit.state, unitAlone.state) << "wave " << wave;
            ASSERT_EQ (unit.holding, unitAlone.holding) << "wave " << wave;
            ASSERT_EQ (unit.lastPhase, unitAlone.lastPhase) << "wave " << wave;
            ASSERT_EQ (vibrato.y, vibratoAlone.y) << "wave " << wave;
            ASSERT_EQ (pan.heldOutput, panAlone.heldOutput) << "wave " << wave;
        }
    }
}

TEST (SpinLfoTest, DisplayBlockMovesThePhaseAsSampleBySampleCalls)
{
    auto unit = preparedSpin (44100.0, true, 0.02);
    unit.displayFlag = true;
    unit.speedTarget = 0.3;
    auto alone = unit;
    // These only fill the script's parameter list; the display unit is never given them, so both
    // copies can share one pair.
    LfoOutputStage unused, unused2;
    int sample = 0;

    for (const auto& step : scriptedSteps())
    {
        step.before (unit, unused, unused2);
        step.before (alone, unused, unused2);
        unit.advanceBlockWithoutOutput (step.numSamples);

        for (int i = 0; i < step.numSamples; ++i, ++sample)
            alone.advanceSpinWithoutOutput();

        // With no output to compare, the phase, ramp value, state and current rate stand for the
        // result and must match exactly.
        ASSERT_EQ (unit.getLfoPhase(), alone.getLfoPhase()) << "sample " << sample;
        ASSERT_EQ (unit.rampValue, alone.rampValue) << "sample " << sample;
        ASSERT_EQ (unit.state, alone.state) << "sample " << sample;
        ASSERT_EQ (unit.frequencyRamp.current, alone.frequencyRamp.current) << "sample " << sample;
    }
}
