/*
 * Renders the oscillator in blocks and handles its rate, run state and rest phase. While the state
 * machine or a glide is busy, samples go one by one through the inline steps; once the unit is
 * steady, whole stretches are computed from local copies of the phase and smoother. Those copies
 * are written back at the end of a stretch, so both ways can alternate within a block.
 */
#include "plugin/dsp/SpinLfo.h"

#include "plugin/dsp/LfoOutputStage.h"

// The mapping is a square root below 1 and a shallow line above, meeting at 1/12: 0.25 gives
// 0.5/12, 4 gives 1.15/12. It overwrites its own input, so speedTarget must be set afresh before
// another call, or the mapped rate is mapped again.
double SpinLfo::mapDisplayRate() noexcept
{
    const auto v = speedTarget;

    if (v <= 0.0)
        speedTarget = 0.0;
    else if (v < 1.0)
        speedTarget = (double) std::sqrt ((float) v) / 12.0;
    else if (v == 1.0)
        speedTarget = 1.0 / 12.0;
    else
        speedTarget = ((double) 0.05f * v + (double) 0.95f) / 12.0;

    return speedTarget;
}

void SpinLfo::setRunState (bool running)
{
    frequencyRamp.steps = stepsFor (glideSeconds);

    if (running)
    {
        state = Running;
        setLfoFrequency (speedTarget);
    }
    else
    {
        state = Stopped;
        setLfoFrequency (0.0);
        // Aims at restPhase from the phase the unit has now, so stopping causes no jump in phase.
        startPhaseGlideFromHere();
    }
}

void SpinLfo::retimePhaseGlide() noexcept
{
    phaseGlide.sampleRate = sampleRate;
    // 2400 steps at 48000 Hz.
    phaseGlide.steps = (int) std::floor ((double) 0.05f * sampleRate);
    phaseGlide.reset();
}

void SpinLfo::setRestPhase (double radians) noexcept
{
    // Repeating the same phase leaves a glide in progress alone. A target set while the unit turns
    // is replaced on stopping, when the glide restarts from the current phase towards restPhase.
    if (radians == restPhase)
        return;

    restPhase = radians;
    phaseGlide.setTarget ((float) restPhase);
}

void SpinLfo::processBlock (float* out, std::initializer_list<Follower> followers, int numSamples) noexcept
{
    // the shape values that the followers take, a stretch at a time
    constexpr int stretch = maxSteadyStretch;
    float raws[stretch];

    for (int i = 0; i < numSamples;)
    {
        // Tested again for each sample, so a glide that ends in mid-block hands the remainder to
        // the fast way. Shapes that draw random numbers stay here throughout.
        if (! runsSteadily() || drawsRandomNumbers())
        {
            out[i] = nextSpinValue();

            // The followers read the unit itself, so they must come after it has advanced for this
            // sample.
            for (const auto& follower : followers)
                follower.values[i] = follower.output.next (*this);

            ++i;
            continue;
        }

        // from here to the end of the block the unit stays as it is
        const auto n = juce::jmin (stretch, numSamples - i);
        auto steadily = [&] (auto shape) { processSteadily (shape, out + i, raws, n); };

        // The shape is chosen once per stretch, and each case gets its own instance of the loop.
        switch (waveIndex)
        {
            case sine:      steadily ([] (double p) { return LfoShapes::sineAt (p); }); break;
            case triangle:  steadily ([] (double p) { return LfoShapes::triangleAt (p); }); break;
            case rampUp:    steadily ([] (double p) { return LfoShapes::rampUpAt (p); }); break;
            case rampDown:  steadily ([] (double p) { return LfoShapes::rampDownAt (p); }); break;
            case square:    steadily ([w = width] (double p) { return LfoShapes::squareAt (p, w); }); break;
            case sineUp:    steadily ([] (double p) { return LfoShapes::sineUpAt (p); }); break;
            case sineDown:  steadily ([] (double p) { return LfoShapes::sineDownAt (p); }); break;
            case expUp:     steadily ([] (double p) { return LfoShapes::expUpAt (p); }); break;
            case expDown:   steadily ([] (double p) { return LfoShapes::expDownAt (p); }); break;
            default:        steadily ([] (double) { return 0.0f; }); break;
        }

        if (followers.size() == 2)
        {
            const auto& first = followers.begin()[0];
            const auto& second = followers.begin()[1];
            LfoOutputStage::followSteadily (raws, first.output, first.values + i, second.output, second.values + i, n);
        }
        else
        {
            for (const auto& follower : followers)
                follower.output.followSteadily (raws, follower.values + i, n);
        }

        i += n;
    }
}

// nextSpinValue's steps for a unit that runs steadily: the state machine, the frequency
// glide and the amplitude do nothing, the phase and the output smoother move on. The phases
// come first and the shapes on their own, so that nothing waits in memory around the
// shapes' library calls.
template <typename Shape>
void SpinLfo::processSteadily (Shape shape, float* out, float* raws, int numSamples) noexcept
{
    // The write-back below indexes numSamples - 1, so an empty run must leave here.
    if (numSamples <= 0)
        return;

    double phases[maxSteadyStretch];
    const auto increment = phaseIncrement;
    auto p = phase;

    for (int i = 0; i < numSamples; ++i)
    {
        // Each sample uses the phase from before its increment. The wrap is a loop because an
        // increment may exceed a full turn.
        phases[i] = p;
        p += increment;

        while (p >= twoPi)
            p -= twoPi;
    }

    for (int i = 0; i < numSamples; ++i)
        raws[i] = shape (phases[i]);

    // The amplitude is not smoothing here, so its target stands for its value throughout.
    const auto amp = amplitude.getTargetValue();
    auto smoothed = y;

    for (int i = 0; i < numSamples; ++i)
    {
        smoothed = a * (double) (amp * raws[i]) + b * smoothed;
        out[i] = 0.5f * (float) smoothed + 0.5f;
    }

    // Leaves the members for the next sample, whichever way it takes. lastPhase and rampValue
    // belong to the last sample rendered, while phase is already one increment ahead; a last phase
    // of pi gives a rampValue of 0. heldOutput is what a stopped unit will repeat.
    holding = false;
    lastPhase = phases[numSamples - 1];
    lastRaw = raws[numSamples - 1];
    rampValue = (double) ((float) (lastPhase / pi) - 1.0f);
    phase = p;
    y = smoothed;
    heldOutput = out[numSamples - 1];
}

void SpinLfo::advanceBlockWithoutOutput (int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (! runsSteadily())
        {
            advanceSpinWithoutOutput();
            continue;
        }

        // the rest of the block: only the phase moves
        const auto increment = phaseIncrement;
        auto p = phase, rawPhase = phase;

        // Shares i with the outer loop, so this finishes the block. The smoother y is not moved.
        for (; i < numSamples; ++i)
        {
            rawPhase = p;
            p += increment;

            while (p >= twoPi)
                p -= twoPi;
        }

        rampValue = (double) ((float) (rawPhase / pi) - 1.0f);
        phase = p;
    }
}
