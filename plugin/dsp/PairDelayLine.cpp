/*
 * Sizes and silences the line; asking for the length it already has keeps its samples and write
 * position, so only clear() empties it then.
 */
#include "plugin/dsp/PairDelayLine.h"

#include <algorithm>

void PairDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), DoublePair::broadcast (0.0));
    writeIndex = 0;
}

void PairDelayLine::allocate (int minimumLength)
{
    const auto newLength = std::max (defaultLength, minimumLength);

    if (newLength == length)
        return;

    length = newLength;
    buffer.assign ((size_t) (length + mirroredEntries), DoublePair::broadcast (0.0));
    writeIndex = 0;
}
