#pragma once

#include <cmath>

namespace trellis
{

/** A linear glide towards a target over a fixed number of samples.

    Used for parameter smoothing, frequency glides and the gains, depths and delays of
    the modulation units. Single-precision state and double-precision sample rate keep
    every glide reproducible to the sample.
*/
struct LinearRamp
{
    double sampleRate = 44100.0;
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = -1;
    int steps = 441;

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        countdown = steps;

        if (steps > 0)
            step = (newTarget - current) / (float) steps;
        else
            current = newTarget;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;

        if (countdown > 0)
            current += step;
        else
            current = target;

        return current;
    }

    bool isGliding() const noexcept { return countdown > 0; }

    /** Sets the glide length; a glide in progress keeps its step and countdown. */
    void setLengthInSeconds (double seconds) noexcept
    {
        steps = (int) std::floor (seconds * sampleRate);
    }

    void setSampleRateAndLength (double newSampleRate, double seconds) noexcept
    {
        sampleRate = newSampleRate;
        setLengthInSeconds (seconds);
    }

    void reset() noexcept
    {
        countdown = -1;
        current = target;
    }
};

} // namespace trellis
