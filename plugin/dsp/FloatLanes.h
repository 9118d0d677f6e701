#pragma once

#include <emmintrin.h>

#if defined(__SSE4_1__)
 #include <smmintrin.h>
#endif

/** Four floats side by side in one SSE register: the main path's left and right and the side
    path's left and right in the chain, or four channels of a unit.

    Every operation here is one that rounds each lane exactly as the scalar operation on that
    lane would (addition, subtraction, multiplication, division, comparison, selection), so
    code written with lanes gives the scalar code's results to the bit as long as it does the
    scalar code's operations in the scalar code's order. Nothing here approximates (no
    reciprocal estimates) and nothing fuses a multiply with an add.
*/
struct FloatLanes
{
    __m128 v;

    FloatLanes() noexcept = default;
    FloatLanes (__m128 x) noexcept : v (x) {}

    static FloatLanes broadcast (float x) noexcept { return _mm_set1_ps (x); }
    static FloatLanes of (float lane0, float lane1, float lane2, float lane3) noexcept { return _mm_setr_ps (lane0, lane1, lane2, lane3); }

    /** Lanes 0 and 1 from the first value, 2 and 3 from the second. */
    static FloatLanes pairs (float low, float high) noexcept { return _mm_setr_ps (low, low, high, high); }

    static FloatLanes load (const float* source) noexcept { return _mm_loadu_ps (source); }
    void store (float* destination) const noexcept { _mm_storeu_ps (destination, v); }

    /** Two floats in lanes 0 and 1 (lanes 2 and 3 are 0), from memory or values, and back. */
    static FloatLanes loadPair (const float* source) noexcept { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (source))); }
    static FloatLanes pairOf (float lane0, float lane1) noexcept { return _mm_unpacklo_ps (_mm_set_ss (lane0), _mm_set_ss (lane1)); }
    void storePair (float* destination) const noexcept { _mm_store_sd (reinterpret_cast<double*> (destination), _mm_castps_pd (v)); }

    float lane0() const noexcept { return _mm_cvtss_f32 (v); }
    float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
    float lane2() const noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (v, v)); }
    float lane3() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); }

    /** All bits set in the lanes where a comparison holds. */
    struct Mask
    {
        __m128 bits;

        /** Bit k set when lane k holds. */
        int lanes() const noexcept { return _mm_movemask_ps (bits); }
        bool any() const noexcept { return lanes() != 0; }

        friend Mask operator& (Mask a, Mask b) noexcept { return { _mm_and_ps (a.bits, b.bits) }; }
        friend Mask operator| (Mask a, Mask b) noexcept { return { _mm_or_ps (a.bits, b.bits) }; }
    };

    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend FloatLanes operator/ (FloatLanes a, FloatLanes b) noexcept { return _mm_div_ps (a.v, b.v); }

    // Ordered comparisons are false for NaN, as in scalar code; != is true for NaN, as in scalar code.
    friend Mask operator< (FloatLanes a, FloatLanes b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend Mask operator<= (FloatLanes a, FloatLanes b) noexcept { return { _mm_cmple_ps (a.v, b.v) }; }
    friend Mask operator> (FloatLanes a, FloatLanes b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
    friend Mask operator>= (FloatLanes a, FloatLanes b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
    friend Mask operator== (FloatLanes a, FloatLanes b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }
    friend Mask operator!= (FloatLanes a, FloatLanes b) noexcept { return { _mm_cmpneq_ps (a.v, b.v) }; }

    /** Per lane: whenTrue where the mask holds, whenFalse elsewhere. */
    static FloatLanes select (Mask mask, FloatLanes whenTrue, FloatLanes whenFalse) noexcept
    {
       #if defined(__SSE4_1__)
        return _mm_blendv_ps (whenFalse.v, whenTrue.v, mask.bits);
       #else
        return _mm_or_ps (_mm_and_ps (mask.bits, whenTrue.v), _mm_andnot_ps (mask.bits, whenFalse.v));
       #endif
    }

    /** The scalar limit x < lower ? lower : (upper < x ? upper : x) in every lane: a NaN stays
        NaN (maxps and minps return their second operand when either is NaN). */
    FloatLanes limitedTo (FloatLanes lower, FloatLanes upper) const noexcept
    {
        return _mm_min_ps (upper.v, _mm_max_ps (lower.v, v));
    }

    /** The sum of lanes 0 and 2 and of lanes 1 and 3, in lanes 0 and 1: the two paths added,
        left to left and right to right. */
    FloatLanes pathSum() const noexcept { return _mm_add_ps (v, _mm_movehl_ps (v, v)); }
};
