#pragma once

#include "plugin/dsp/DriftModulator.h"

/** The drift of one processing path: the modulator and the path gain applied after it. */
struct DriftStage
{
    float gain = 1.0f;
    DriftModulator modulator;

    void prepareDriftModulator (double sampleRate) noexcept { modulator.prepareDriftModulator (sampleRate); }
    void processDriftModulator (float& left, float& right) noexcept { modulator.processDriftModulator (left, right); }
};
