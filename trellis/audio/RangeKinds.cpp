/*
 * Turns a kind number and two limits into a JUCE range with a mapping for each direction between
 * 0..1 positions and plain values. The curves come in pairs that undo each other, so a change to
 * one needs the matching change in its partner. makeNormalisableRange picks the pair, and some
 * kinds replace the requested limits with fixed ones.
 */
#include "trellis/audio/RangeKinds.h"

#include <cmath>

namespace trellis
{
namespace
{
using Range = juce::NormalisableRange<float>;

float identityMap (float, float, float value) { return value; }

float logFrom0to1 (float s, float e, float p)
{
    return std::exp (std::log (s) + (std::log (e) - std::log (s)) * p);
}

float logTo0to1 (float s, float e, float v)
{
    // The logarithm is not finite here, so such input goes to the bottom of the range.
    if (v <= 0.0f)
        return 0.0f;

    return (std::log (v) - std::log (s)) / (std::log (e) - std::log (s));
}

float squareRoot (float v) { return std::pow (v, 0.5f); }

float squareLawFrom0to1 (float s, float e, float p)
{
    if (s >= 1.0f)
        return logFrom0to1 (s, e, p);

    if (e <= 1.0f)
    {
        const auto root = (double) ((e - s) * p + s);
        return (float) (root * root);
    }

    // The range spans 1: the lower half squares a root that climbs from s to 1, so 0 to 4 at p
    // 0.25 gives 0.25.
    if (p <= 0.5f)
    {
        const auto root = (double) (s + 2.0f * (1.0f - s) * p);
        return (float) (root * root);
    }

    // The upper half is linear and meets the lower at 1: 0 to 4 at p 0.75 gives 2.5.
    return 1.0f + 2.0f * (e - 1.0f) * (p - 0.5f);
}

float squareLawTo0to1 (float s, float e, float v)
{
    if (s >= 1.0f)
        return logTo0to1 (s, e, v);

    if (e <= 1.0f)
        return (squareRoot (v) - s) / (e - s);

    if (v <= 1.0f)
        return (squareRoot (v) - s) * 0.5f / (1.0f - s);

    return 0.5f + 0.5f * (v - 1.0f) / (e - 1.0f);
}

template <int power>
float powerFrom0to1 (float s, float e, float p)
{
    const auto shaped = std::pow (p, (float) power);
    const auto span = e - s;
    return (float) ((double) s + (double) span * (double) shaped);
}

// With an even power, v must not lie below s, as the root of a negative ratio is NaN. For power 4,
// 0 to 16 with v 1 gives 0.5.
template <int power>
float powerTo0to1 (float s, float e, float v)
{
    const auto offset = v - s;
    const auto span = e - s;
    return (float) std::pow ((double) offset / (double) span, 1.0 / power);
}

float bipolarFrom0to1 (float, float, float p) { return 200.0f * p - 100.0f; }
float bipolarTo0to1 (float, float, float v) { return (v + 100.0f) * 0.005f; }

float attenuationFrom0to1 (float, float, float p) { return 200.0f * p - 200.0f; }
float attenuationTo0to1 (float, float, float v) { return (v + 200.0f) * 0.005f; }

Range withMaps (float start, float end, float (*from) (float, float, float), float (*to) (float, float, float))
{
    return Range (start, end, from, to);
}
} // namespace

juce::NormalisableRange<float> makeNormalisableRange (const RangeRequest& request)
{
    const auto s = request.start;
    const auto e = request.end;

    switch (request.kind)
    {
        case 0:
        case 1:
        case 9:  return withMaps (0.0f, 1.0f, identityMap, identityMap);
        case 2:  return withMaps (s, e, squareLawFrom0to1, squareLawTo0to1);
        case 3:
        case 4:  return withMaps (s, e, logFrom0to1, logTo0to1);
        case 5:  return withMaps (s, e, powerFrom0to1<4>, powerTo0to1<4>);
        case 6:  return withMaps (s, e, powerFrom0to1<1>, powerTo0to1<1>);
        case 7:  return withMaps (s, e, powerFrom0to1<2>, powerTo0to1<2>);
        case 8:
        case 10: return withMaps (-100.0f, 100.0f, bipolarFrom0to1, bipolarTo0to1);
        case 11: return withMaps (-200.0f, 0.0f, attenuationFrom0to1, attenuationTo0to1);
        default: return Range (s, e);
    }
}

} // namespace trellis
