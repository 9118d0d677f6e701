#pragma once

#include "trellis/audio/LinearRamp.h"

#include <atomic>

namespace trellis
{

/** A LinearRamp that any thread may retarget while the audio thread advances it.

    Setters only publish the new target; the audio thread applies it before it reads the
    ramp, so the ramp's fields are only ever touched by one thread at a time and the glide
    is the same as if the target had been set in place between two samples.
*/
class ParameterRamp
{
public:
    ParameterRamp() = default;

    /** Any thread. */
    void setTarget (float newTarget) noexcept { pendingTarget.store (newTarget, std::memory_order_release); }

    /** Audio thread: takes the latest target and returns the next smoothed value. */
    float next() noexcept
    {
        sync();
        return ramp.next();
    }

    /** Audio thread (or while processing is stopped): applies a target set since the last read. */
    void sync() noexcept { ramp.setTarget (pendingTarget.load (std::memory_order_acquire)); }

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
    LinearRamp ramp;
    std::atomic<float> pendingTarget { ramp.target };
};

} // namespace trellis
