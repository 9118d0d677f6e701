#include "plugin/ModulatedDelay.h"

#include <cmath>

ModulatedDelay::ModulatedDelay()
{
    leftLine.allocate();
    rightLine.allocate();
    depthRamp.setTarget (depth);
}

void ModulatedDelay::prepareModulatedDelay (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    sweepSamples = (int) (sampleRate * (double) 0.002f);

    depthRamp.setSampleRateAndLength (sampleRate, 0.05);
    depthRamp.reset();
    depthRamp.setTarget (depth);
}

void ModulatedDelay::setModulatedDelayDepth (float newDepth) noexcept
{
    depth = newDepth;
    depthRamp.setTarget (newDepth);
}
