#pragma once

#include "plugin/dsp/FloatLanes.h"

/** Two doubles side by side in one SSE2 register: a stereo pair (left, right) of one path
    where a step works in double precision. Rounds every lane as the scalar operation does. */
struct DoublePair
{
    __m128d v;

    DoublePair() noexcept = default;
    DoublePair (__m128d x) noexcept : v (x) {}

    static DoublePair broadcast (double x) noexcept { return _mm_set1_pd (x); }
    static DoublePair of (double left, double right) noexcept { return _mm_setr_pd (left, right); }

    /** Lanes 0 and 1 of four floats, widened (exactly). */
    static DoublePair fromLowFloats (FloatLanes x) noexcept { return _mm_cvtps_pd (x.v); }

    static DoublePair load (const DoublePair* source) noexcept { return _mm_load_pd (reinterpret_cast<const double*> (source)); }

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    /** Rounded to floats in lanes 0 and 1 (lanes 2 and 3 are 0). */
    FloatLanes toFloats() const noexcept { return _mm_cvtpd_ps (v); }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return _mm_add_pd (a.v, b.v); }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return _mm_sub_pd (a.v, b.v); }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return _mm_mul_pd (a.v, b.v); }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return _mm_div_pd (a.v, b.v); }

    /** |x| in both lanes: the sign bits cleared, as std::abs does. */
    DoublePair abs() const noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), v); }
};

/** Four doubles as two pairs: the wide form of FloatLanes, lanes 0 and 1 in low, 2 and 3 in
    high. Widening is exact; narrowing rounds each lane as a scalar conversion does. */
struct DoubleLanes
{
    DoublePair low, high;

    static DoubleLanes broadcast (double x) noexcept { return { DoublePair::broadcast (x), DoublePair::broadcast (x) }; }
    static DoubleLanes of (double lane0, double lane1, double lane2, double lane3) noexcept
    {
        return { DoublePair::of (lane0, lane1), DoublePair::of (lane2, lane3) };
    }

    static DoubleLanes from (FloatLanes x) noexcept
    {
        return { _mm_cvtps_pd (x.v), _mm_cvtps_pd (_mm_movehl_ps (x.v, x.v)) };
    }

    FloatLanes toFloats() const noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (low.v), _mm_cvtpd_ps (high.v)); }

    friend DoubleLanes operator+ (DoubleLanes a, DoubleLanes b) noexcept { return { a.low + b.low, a.high + b.high }; }
    friend DoubleLanes operator- (DoubleLanes a, DoubleLanes b) noexcept { return { a.low - b.low, a.high - b.high }; }
    friend DoubleLanes operator* (DoubleLanes a, DoubleLanes b) noexcept { return { a.low * b.low, a.high * b.high }; }

    DoubleLanes abs() const noexcept { return { low.abs(), high.abs() }; }
};
