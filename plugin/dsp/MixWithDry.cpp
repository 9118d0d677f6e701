/*
 * Blends a processed block with its dry copy in place, following the ramp per sample while it
 * glides and using one fixed mix otherwise.
 */
#include "plugin/dsp/MixWithDry.h"

void mixWithDry (float* left, float* right, const float* dryLeft, const float* dryRight,
                 trellis::ParameterRamp& amount, int numSamples) noexcept
{
    amount.sync();

    if (amount.state().isGliding())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Drawn once per frame, since a second draw for the right channel would run the ramp
            // at double speed.
            const auto mix = amount.next();
            left[i] = (left[i] - dryLeft[i]) * mix + dryLeft[i];

            if (right != nullptr)
                right[i] = (right[i] - dryRight[i]) * mix + dryRight[i];
        }

        return;
    }

    // a ramp that has arrived gives its target
    const auto mix = amount.state().target;

    for (int i = 0; i < numSamples; ++i)
        left[i] = (left[i] - dryLeft[i]) * mix + dryLeft[i];

    if (right != nullptr)
        for (int i = 0; i < numSamples; ++i)
            right[i] = (right[i] - dryRight[i]) * mix + dryRight[i];
}
