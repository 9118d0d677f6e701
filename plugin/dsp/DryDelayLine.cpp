#include "plugin/dsp/DryDelayLine.h"

DryDelayLine::DryDelayLine()
{
    // this path never feeds back: no glide from the ramp's start value either
    feedback.target = feedback.current = 0.0f;
}
