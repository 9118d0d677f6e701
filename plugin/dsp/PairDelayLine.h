#pragma once

#include "plugin/dsp/DoubleLanes.h"

#include <cstddef>
#include <vector>

/** The two channels of a stereo pair in one circular line of 400 entries, or longer where a
    sweep needs it: an entry holds a sample of each channel, widened to double (exactly), as
    the interpolation reads them. The first three entries are mirrored past the end, so that
    a four-point read starting anywhere in the line never wraps.
*/
struct PairDelayLine
{
    static constexpr int mirroredEntries = 3;
    static constexpr int defaultLength = 400;

    std::vector<DoublePair> buffer;
    int writeIndex = 0;
    int length = 0;

    /** At least 400 entries; a line whose length changes starts silent. */
    void allocate (int minimumLength = defaultLength);

    /** Silence, with the write position back at the start. */
    void clear() noexcept;

    void push (DoublePair x) noexcept
    {
        buffer[(std::size_t) writeIndex] = x;

        if (writeIndex < mirroredEntries)
            buffer[(std::size_t) (writeIndex + length)] = x;

        if (++writeIndex == length)
            writeIndex = 0;
    }
};
