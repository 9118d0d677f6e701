#include "plugin/ModulatedDelay.h"

#include <cmath>

ModulatedDelay::ModulatedDelay()
{
    leftLine.allocate();
    rightLine.allocate();
    depthRamp.setTarget (depth);
}

void ModulatedDelay::prepareModulatedDelay (double newSampleRate)
{
    sampleRate = newSampleRate;
    sweepSamples = (int) (sampleRate * (double) 0.002f);

    // Above about 390 kHz the sweep outgrows 400 samples; the lines grow so that the longest
    // delay (3 + sweepSamples at full depth) and the sample before it stay in them.
    leftLine.allocate (sweepSamples + 4);
    rightLine.allocate (sweepSamples + 4);

    depthRamp.setSampleRateAndLength (sampleRate, 0.05);
    depthRamp.reset();
    depthRamp.setTarget (depth);
}

void ModulatedDelay::setModulatedDelayDepth (float newDepth) noexcept
{
    depth = newDepth;
    depthRamp.setTarget (newDepth);
}
