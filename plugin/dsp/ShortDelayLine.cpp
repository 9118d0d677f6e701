/*
 * Allocates and silences the line, returning early on an unchanged length, which leaves the old
 * samples and write position in place.
 */
#include "plugin/dsp/ShortDelayLine.h"

#include <algorithm>

void ShortDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

void ShortDelayLine::allocate (int minimumLength)
{
    const auto newLength = std::max (defaultLength, minimumLength);

    if (newLength == length)
        return;

    length = newLength;
    buffer.assign ((size_t) (length + mirroredEntries), 0.0f);
    writeIndex = 0;
}
