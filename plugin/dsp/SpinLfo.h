#pragma once

#include "plugin/dsp/LfoOscillator.h"

#include <initializer_list>

class LfoOutputStage;

/** An oscillator that the "Vanta" switch spins up to its rate and down to a standstill
    over a ramp time; while stopped it holds its last output and glides its phase back
    to the rest phase. The output is unipolar, 0 .. 1.
*/
class SpinLfo : public LfoOscillator
{
public:
    enum SpinState
    {
        StartSpinUp,
        SpinningUp,
        Running,
        StartSpinDown,
        SpinningDown,
        Stopped
    };

    static constexpr double glideSeconds = 0.05;

    float nextSpinValue() noexcept
    {
        holding = advanceSpinState();

        if (holding)
            return heldOutput;

        heldOutput = 0.5f * nextLfoValue() + 0.5f;
        return heldOutput;
    }

    /** The same steps as nextSpinValue for a unit whose output nobody reads: its state,
        phase and ramp value move on, its output is not computed. */
    void advanceSpinWithoutOutput() noexcept
    {
        if (! advanceSpinState())
            advanceLfoWithoutOutput();
    }

    /** Where one more output of this unit's oscillator (an LfoOutputStage that follows it)
        writes its values for a block. */
    struct Follower
    {
        LfoOutputStage& output;
        float* values;
    };

    /** nextSpinValue for numSamples samples into out, and after each of them every
        follower's next() into its values. Where the unit runs at its rate with nothing
        gliding and a shape that draws no random numbers, the samples take a shorter way to
        the same values. */
    void processBlock (float* out, std::initializer_list<Follower> followers, int numSamples) noexcept;

    /** advanceSpinWithoutOutput for numSamples samples. */
    void advanceBlockWithoutOutput (int numSamples) noexcept;

    /** Running at its rate with neither the frequency nor the amplitude gliding: until the
        next update nothing changes from sample to sample but the phase and the smoother. */
    bool runsSteadily() const noexcept
    {
        return state == Running && speedTarget == frequency && frequencyRamp.countdown <= 0 && ! amplitude.isSmoothing();
    }

    /** Replaces speedTarget by the compressed rate at which the display unit turns. */
    double mapDisplayRate() noexcept;

    /** A running unit stays running; any other state begins a spin-up. */
    void requestStart() noexcept
    {
        if (state != Running)
            state = StartSpinUp;
    }

    /** A stopped unit stays stopped; any other state begins a spin-down. */
    void requestStop() noexcept
    {
        if (state != Stopped)
            state = StartSpinDown;
    }

    /** Puts the unit straight into Running or Stopped without a spin ramp. */
    void setRunState (bool running);

    /** After a new sample rate: the oscillator restarts and the unit runs or stops at once. */
    void prepareSpinLfo (double newSampleRate, bool running)
    {
        prepareLfo (newSampleRate);
        setRunState (running);
    }

    /** The oscillator restarts at phase 0 with a settled output, in the same state; a
        stopped unit glides from there to its rest phase. */
    void resetSpin() noexcept
    {
        resetOscillator();
        heldOutput = 0.5f;

        if (state == Stopped)
            startPhaseGlideFromHere();
    }

    /** Re-times the rest-phase glide for the oscillator's rate and finishes any glide. */
    void retimePhaseGlide() noexcept;

    /** Moves the rest phase; a changed one glides there while the unit is stopped. */
    void setRestPhase (double radians) noexcept;

    SpinState state = StartSpinUp;
    double speedTarget = 1.0;
    double restPhase = 0.0;
    double rampTime = 0.01;
    float heldOutput = 0.0f;
    bool displayFlag = false;
    trellis::LinearRamp phaseGlide;

    /** The latest sample found the unit stopped: it held its output and did not advance. */
    bool holding = false;

private:
    static constexpr int maxSteadyStretch = 128;

    template <typename Shape>
    void processSteadily (Shape shape, float* out, float* raws, int numSamples) noexcept;

    int stepsFor (double seconds) const noexcept { return (int) std::floor (seconds * sampleRate); }

    void startPhaseGlideFromHere() noexcept
    {
        phaseGlide.target = phaseGlide.current = (float) phase;
        phaseGlide.countdown = -1;
        phaseGlide.setTarget ((float) restPhase);
    }

    /** One step of the state machine; true when the unit is stopped and holds its output. */
    bool advanceSpinState() noexcept
    {
        switch (state)
        {
            case StartSpinUp:
                frequencyRamp.steps = stepsFor (rampTime);
                setLfoFrequency (speedTarget);
                state = SpinningUp;
                break;

            case SpinningUp:
                if (frequencyRamp.countdown <= 0)
                {
                    frequencyRamp.steps = stepsFor (glideSeconds);
                    state = Running;
                }
                break;

            case Running:
                if (speedTarget != frequency)
                    setLfoFrequency (speedTarget);
                break;

            case StartSpinDown:
                frequencyRamp.steps = stepsFor (rampTime);
                setLfoFrequency (0.0);
                state = SpinningDown;
                break;

            case SpinningDown:
                if (frequencyRamp.countdown <= 0)
                {
                    frequencyRamp.steps = stepsFor (glideSeconds);
                    startPhaseGlideFromHere();
                    state = Stopped;
                }
                break;

            case Stopped:
                if (! displayFlag)
                    phase = juce::jlimit (0.0, twoPi, (double) phaseGlide.next());

                return true;
        }

        return false;
    }
};
