#pragma once

#include <cstddef>
#include <vector>

/** A circular line of 400 samples, or longer where a sweep needs it, whose first three
    entries are mirrored past its end, so that a four-point read starting anywhere in the
    line never wraps.
*/
struct ShortDelayLine
{
    static constexpr int mirroredEntries = 3;
    static constexpr int defaultLength = 400;

    std::vector<float> buffer;
    int writeIndex = 0;
    int length = 0;

    /** At least 400 samples; a line whose length changes starts silent. */
    void allocate (int minimumLength = defaultLength);

    /** Silence, with the write position back at the start. */
    void clear() noexcept;

    void push (float x) noexcept
    {
        buffer[(std::size_t) writeIndex] = x;

        if (writeIndex < mirroredEntries)
            buffer[(std::size_t) (writeIndex + length)] = x;

        if (++writeIndex == length)
            writeIndex = 0;
    }
};
