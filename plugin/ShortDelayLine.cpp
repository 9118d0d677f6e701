/*
 * Sizes the delay line with its mirrored tail; an unchanged length keeps the stored samples and
 * write position.
 */
#include "plugin/ShortDelayLine.h"

#include <algorithm>

void ShortDelayLine::allocate (int minimumLength)
{
    const auto newLength = std::max (defaultLength, minimumLength);

    if (newLength == length)
        return;

    length = newLength;
    buffer.assign ((size_t) (length + mirroredEntries), 0.0f);
    writeIndex = 0;
}
