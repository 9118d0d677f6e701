#pragma once

#include "plugin/dsp/GainRamp.h"

/** The crossfade between the processed and the dry signal when the effect is switched
    out (engaged) or back in (released).
*/
struct SoftBypass
{
    GainRamp wetIn;
    GainRamp dryIn;
    GainRamp wetOut;
    GainRamp dryOut;

    /** The crossfade goes towards the dry signal. */
    bool engaged = false;

    /** The crossfade to the dry signal has completed. */
    bool finished = false;

    /** Fade length for a sample rate; every fade is put to its end, the flags are kept. */
    void prepareSoftBypass (double sampleRate, double milliseconds) noexcept;

    /** Starts the fades towards engage; a repeated value changes nothing. */
    void switchSoftBypass (bool engage) noexcept;

    /** The crossfade over a block, at its end: out holds the processed signal and becomes the
        mix of it and dry by the fades that are running (dry is faded in place). Once the fades
        towards the dry signal have ended, out becomes dry and finished is set. */
    void process (juce::AudioBuffer<float>& out, juce::AudioBuffer<float>& dry, int numSamples) noexcept;
};
