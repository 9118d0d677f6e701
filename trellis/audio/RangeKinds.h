#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace trellis
{

/** A range described by a small kind number; start and end matter only to some kinds. */
struct RangeRequest
{
    int kind = 0;
    float start = 0.0f;
    float end = 1.0f;
};

/** Range kinds:
    0, 1, 9   0..1, identity
    2         start..end: logarithmic from 1 up, square law below 1 (split at the middle when
              the range spans 1)
    3, 4      start..end, logarithmic
    5, 6, 7   start..end, power law with exponent 4, 1 and 2
    8, 10     -100..100, linear (pan and bipolar amounts)
    11        -200..0, linear
    others    start..end, the framework's linear mapping
*/
juce::NormalisableRange<float> makeNormalisableRange (const RangeRequest& request);

} // namespace trellis
