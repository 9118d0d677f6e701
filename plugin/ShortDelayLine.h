#pragma once

#include <cstddef>
#include <vector>

/** A 400-sample circular line whose first three entries are mirrored past its end, so
    that a four-point read starting anywhere in the line never wraps.
*/
struct ShortDelayLine
{
    static constexpr int mirroredEntries = 3;

    std::vector<float> buffer;
    int writeIndex = 0;
    int length = 0;

    void allocate();

    void push (float x) noexcept
    {
        buffer[(std::size_t) writeIndex] = x;

        if (writeIndex < mirroredEntries)
            buffer[(std::size_t) (writeIndex + length)] = x;

        if (++writeIndex == length)
            writeIndex = 0;
    }
};
