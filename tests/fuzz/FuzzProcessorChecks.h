#pragma once

#include "plugin/PlinthVantaProcessor.h"

#include <cmath>
#include <cstdlib>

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
