#include "plugin/dsp/SpinLfo.h"

double SpinLfo::mapDisplayRate() noexcept
{
    const auto v = speedTarget;

    if (v <= 0.0)
        speedTarget = 0.0;
    else if (v < 1.0)
        speedTarget = (double) std::sqrt ((float) v) / 12.0;
    else if (v == 1.0)
        speedTarget = 1.0 / 12.0;
    else
        speedTarget = ((double) 0.05f * v + (double) 0.95f) / 12.0;

    return speedTarget;
}

void SpinLfo::setRunState (bool running)
{
    frequencyRamp.steps = stepsFor (glideSeconds);

    if (running)
    {
        state = Running;
        setLfoFrequency (speedTarget);
    }
    else
    {
        state = Stopped;
        setLfoFrequency (0.0);
        startPhaseGlideFromHere();
    }
}

void SpinLfo::retimePhaseGlide() noexcept
{
    phaseGlide.sampleRate = sampleRate;
    phaseGlide.steps = (int) std::floor ((double) 0.05f * sampleRate);
    phaseGlide.reset();
}

void SpinLfo::setRestPhase (double radians) noexcept
{
    if (radians == restPhase)
        return;

    restPhase = radians;
    phaseGlide.setTarget ((float) restPhase);
}
