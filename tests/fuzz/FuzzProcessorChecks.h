#pragma once

#include "plugin/PlinthVantaProcessor.h"

#include <cmath>
#include <cstdlib>
#include <vector>

/** Whatever a load did, every parameter still holds a finite value in 0 .. 1. */
inline void checkParametersAreSane (PlinthVantaProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto v = parameter->getValue();

        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            std::abort();
    }
}

inline std::vector<float> parameterValuesOf (PlinthVantaProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

/** A load and the same load of the input cut short at cutBytes (taken from the input, so
    the fuzzer steers it too): whatever the whole input set, its cut sets the same or
    nothing, since a cut document is applied only where it lost nothing but what follows
    its element. Each load starts from the same values, none of them a default. */
template <typename Load>
void checkACutChangesNothingOrTheSame (PlinthVantaProcessor& processor, size_t size, size_t cutBytes, Load&& load)
{
    static const std::vector<float> start { 0.75f, 0.625f, 6.0f / 9.0f, 1.0f, 0.25f, 0.875f, 0.5f,
                                            0.125f, 0.375f, 0.25f, 0.6f, 0.0f };

    auto loadFromStart = [&] (size_t numBytes)
    {
        const auto& parameters = processor.getParameters();

        for (int i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (start[(size_t) i]);

        load (numBytes);
        checkParametersAreSane (processor);
        return parameterValuesOf (processor);
    };

    const auto whole = loadFromStart (size);

    if (whole == start || cutBytes >= size)
        return;

    const auto cut = loadFromStart (cutBytes);

    if (cut != start && cut != whole)
        std::abort();
}

/** A cut point taken from the input's first byte. */
inline size_t cutPointOf (const uint8_t* data, size_t size)
{
    return size > 1 ? (size_t) data[0] * size / 256 : size;
}
