#include "plugin/dsp/DryDelayLine.h"

DryDelayLine::DryDelayLine()
{
    buffer.clear();

    // this path never feeds back: no glide from the ramp's start value either
    feedback.target = feedback.current = 0.0f;
}
