#include "plugin/dsp/ModulatedDelay.h"

#include <cmath>

ModulatedDelay::ModulatedDelay()
{
    line.allocate();
    depthRamp.setTarget (depth);
}

void ModulatedDelay::prepareModulatedDelay (double newSampleRate)
{
    sampleRate = newSampleRate;
    sweepSamples = (int) (sampleRate * (double) 0.002f);

    // The longest delay, 3 + sweepSamples at full depth, outgrows 400 samples above about
    // 198 kHz (at the processor's half depth above about 390 kHz); the line grows so that it
    // and the sample before it stay in it. A longer line reads the same samples.
    line.allocate (sweepSamples + 4);

    depthRamp.setSampleRateAndLength (sampleRate, 0.05);
    depthRamp.reset();
    depthRamp.setTarget (depth);
}

void ModulatedDelay::setModulatedDelayDepth (float newDepth) noexcept
{
    depth = newDepth;
    depthRamp.setTarget (newDepth);
}
