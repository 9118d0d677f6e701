#pragma once

#include "trellis/audio/LinearRamp.h"

#include <atomic>

namespace trellis
{

/** A LinearRamp that any thread may retarget while the audio thread advances it.

    Setters only publish the new target; the audio thread applies it before it reads the
    ramp, so the ramp's fields are only ever touched by one thread at a time and the glide
    is the same as if the target had been set in place between two samples. Setters also
    count the sets that changed the target: set in place, a target moved away and back
    before the next sample restarts the glide from where it is, and so it does here.
*/
class ParameterRamp
{
public:
    ParameterRamp() = default;

    /** Any thread. */
    void setTarget (float newTarget) noexcept
    {
        if (pendingTarget.exchange (newTarget, std::memory_order_acq_rel) != newTarget)
            targetChanges.fetch_add (1, std::memory_order_release);
    }

    /** Audio thread: takes the latest target and returns the next smoothed value. */
    float next() noexcept
    {
        sync();
        return ramp.next();
    }

    /** Audio thread (or while processing is stopped): applies a target set since the last read. */
    void sync() noexcept
    {
        const auto changes = targetChanges.load (std::memory_order_acquire);

        if (changes == changesApplied)
            return;

        changesApplied = changes;
        restartGlide (pendingTarget.load (std::memory_order_acquire));
    }

    /** While processing is stopped: new sample rate, 10 ms glides, settled on the target. */
    void prepare (double sampleRate, double seconds = 0.01) noexcept
    {
        sync();
        ramp.setSampleRateAndLength (sampleRate, seconds);
        ramp.reset();
    }

    /** The ramp's fields; read them on the audio thread or after sync(). */
    const LinearRamp& state() const noexcept { return ramp; }
    LinearRamp& state() noexcept { return ramp; }

private:
    // LinearRamp::setTarget without its equality test: the sets since the last read changed
    // the target at least once, even if the latest one restored it.
    void restartGlide (float newTarget) noexcept
    {
        ramp.target = newTarget;
        ramp.countdown = ramp.steps;

        if (ramp.steps > 0)
            ramp.step = (newTarget - ramp.current) / (float) ramp.steps;
        else
            ramp.current = newTarget;
    }

    LinearRamp ramp;
    std::atomic<float> pendingTarget { ramp.target };
    std::atomic<unsigned int> targetChanges { 0 };
    unsigned int changesApplied = 0;
};

} // namespace trellis
