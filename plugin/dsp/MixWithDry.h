#pragma once

#include "trellis/audio/ParameterRamp.h"

/** "Mix" over a block: every sample becomes (out - dry) * mix + dry, with mix the ramp's next
    value, one value for both channels. right and dryRight are null for a single channel. */
void mixWithDry (float* left, float* right, const float* dryLeft, const float* dryRight,
                 trellis::ParameterRamp& amount, int numSamples) noexcept;
