#include "plugin/ShortDelayLine.h"

void ShortDelayLine::allocate()
{
    length = 400;
    buffer.resize ((size_t) (length + mirroredEntries), 0.0f);
}
