#pragma once

#include "plugin/dsp/FloatLanes.h"
#include "trellis/audio/LinearRamp.h"

#include <array>

/** Four LinearRamps stepped side by side: taken from the ramps, advanced lane by lane with
    the very rules of LinearRamp::setTarget and LinearRamp::next, and written back. */
class RampLanes
{
public:
    explicit RampLanes (const std::array<trellis::LinearRamp*, 4>& rampsToStep) noexcept
        : ramps (rampsToStep)
    {
        const auto& r = ramps;
        current = FloatLanes::of (r[0]->current, r[1]->current, r[2]->current, r[3]->current);
        target = FloatLanes::of (r[0]->target, r[1]->target, r[2]->target, r[3]->target);
        step = FloatLanes::of (r[0]->step, r[1]->step, r[2]->step, r[3]->step);
        countdown = _mm_setr_epi32 (r[0]->countdown, r[1]->countdown, r[2]->countdown, r[3]->countdown);
        steps = _mm_setr_epi32 (r[0]->steps, r[1]->steps, r[2]->steps, r[3]->steps);
        stepsAsFloat = _mm_cvtepi32_ps (steps);
        stepsPositive = { _mm_castsi128_ps (_mm_cmpgt_epi32 (steps, _mm_setzero_si128())) };
        stepsLessOne = _mm_sub_epi32 (steps, _mm_set1_epi32 (1));
        glidesOutlastASample = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (stepsLessOne, _mm_setzero_si128()))) == 0xf;
    }

    /** setTarget, then next(). */
    FloatLanes setTargetAndNext (FloatLanes newTarget) noexcept
    {
        if (glidesOutlastASample && (newTarget != target).lanes() == 0xf)
        {
            // every lane starts a glide of two steps or more, and takes its first step
            step = (newTarget - current) / stepsAsFloat;
            target = newTarget;
            countdown = stepsLessOne;
            current = current + step;
            return current;
        }

        setTarget (newTarget);
        return next();
    }

    /** LinearRamp::setTarget in every lane. */
    void setTarget (FloatLanes newTarget) noexcept
    {
        // the same target again changes nothing; a NaN counts as a change, as in the scalar test
        const auto changed = newTarget != target;
        const auto glides = changed & stepsPositive;
        const FloatLanes::Mask jumps { _mm_andnot_ps (stepsPositive.bits, changed.bits) };

        step = FloatLanes::select (glides, (newTarget - current) / stepsAsFloat, step);
        current = FloatLanes::select (jumps, newTarget, current);
        target = FloatLanes::select (changed, newTarget, target);
        countdown = selectInts (changed, steps, countdown);
    }

    /** LinearRamp::next in every lane. */
    FloatLanes next() noexcept
    {
        const auto counting = _mm_cmpgt_epi32 (countdown, _mm_setzero_si128());
        countdown = _mm_add_epi32 (countdown, counting); // all bits set: minus one
        const FloatLanes::Mask stillGliding { _mm_castsi128_ps (_mm_cmpgt_epi32 (countdown, _mm_setzero_si128())) };
        const FloatLanes::Mask advanced { _mm_castsi128_ps (counting) };

        // a lane that did not count stands at countdown 0 or below, so moved is its target,
        // which is what it gives; only its current value is left alone
        const auto moved = FloatLanes::select (stillGliding, current + step, target);
        current = FloatLanes::select (advanced, moved, current);
        return moved;
    }

    /** Writes the lanes back into the ramps. */
    void store() const noexcept
    {
        alignas (16) float currents[4], targets[4], stepValues[4];
        alignas (16) int countdowns[4];
        current.store (currents);
        target.store (targets);
        step.store (stepValues);
        _mm_store_si128 (reinterpret_cast<__m128i*> (countdowns), countdown);

        for (size_t k = 0; k < 4; ++k)
        {
            ramps[k]->current = currents[k];
            ramps[k]->target = targets[k];
            ramps[k]->step = stepValues[k];
            ramps[k]->countdown = countdowns[k];
        }
    }

private:
    static __m128i selectInts (FloatLanes::Mask mask, __m128i whenTrue, __m128i whenFalse) noexcept
    {
        return _mm_castps_si128 (FloatLanes::select (mask, FloatLanes (_mm_castsi128_ps (whenTrue)),
                                                     FloatLanes (_mm_castsi128_ps (whenFalse))).v);
    }

    std::array<trellis::LinearRamp*, 4> ramps;
    FloatLanes current, target, step, stepsAsFloat;
    __m128i countdown, steps, stepsLessOne;
    FloatLanes::Mask stepsPositive;
    bool glidesOutlastASample;
};
