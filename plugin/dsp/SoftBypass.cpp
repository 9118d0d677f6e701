/*
 * Mixes the processed and dry signals with two pairs of ramps: wetOut and dryIn run while engaged,
 * wetIn and dryOut after release. Preparing puts all four at their ends, switching rewinds one
 * pair, and process() then steps that pair block by block.
 */
#include "plugin/dsp/SoftBypass.h"

#include "plugin/dsp/AddStereoBuffer.h"

void SoftBypass::prepareSoftBypass (double sampleRate, double milliseconds) noexcept
{
    // One over the fade's length in samples: 10 ms at 48000 Hz gives 1/480.
    const auto step = 1.0f / (((float) milliseconds / 1000.0f) * (float) sampleRate);

    for (auto* ramp : { &wetIn, &dryIn, &wetOut, &dryOut })
        ramp->step = step;

    for (auto* fadeIn : { &wetIn, &dryIn })
    {
        fadeIn->fadingOut = 0;
        fadeIn->gain = 1.0f;
    }

    for (auto* fadeOut : { &wetOut, &dryOut })
    {
        fadeOut->fadingOut = 1;
        fadeOut->gain = fadeOut->floor;
    }
}

void SoftBypass::switchSoftBypass (bool engage) noexcept
{
    if (engage == engaged)
        return;

    engaged = engage;
    finished = false;

    if (engage)
    {
        wetOut.gain = 1.0f;
        dryIn.gain = dryIn.floor;
    }
    else
    {
        wetIn.gain = wetIn.floor;
        dryOut.gain = 1.0f;
    }
}

void SoftBypass::process (juce::AudioBuffer<float>& out, juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    if (engaged)
    {
        if (wetOut.hasEnded() && dryIn.hasEnded())
        {
            // The processed signal must be zeroed before dry is added. The ramps are tested before
            // they move, so finished is set a block after the fades run out.
            out.applyGain (0.0f);
            addStereoBuffer (out, dry, numSamples);
            finished = true;
        }
        else
        {
            wetOut.applyGainRamp (out, numSamples);
            dryIn.applyGainRamp (dry, numSamples);
            addStereoBuffer (out, dry, numSamples);
        }
    }
    else if (! (wetIn.hasEnded() && dryOut.hasEnded()))
    {
        // Once both of these have ended, out is left untouched.
        wetIn.applyGainRamp (out, numSamples);
        dryOut.applyGainRamp (dry, numSamples);
        addStereoBuffer (out, dry, numSamples);
    }
}
