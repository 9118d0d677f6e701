/*
 * Judges a layout by channel counts alone: a second output rules it out first, then the main
 * input's width decides which outputs may follow.
 */
#include "plugin/PlinthVantaBuses.h"

#include "trellis/audio/TrellisProcessor.h"

bool PlinthVantaBuses::isLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts)
{
    const auto mainIn = TrellisProcessor::channelsOf (layouts.inputBuses, 0);
    const auto mainOut = TrellisProcessor::channelsOf (layouts.outputBuses, 0);
    const auto side = TrellisProcessor::channelsOf (layouts.inputBuses, 1);
    const auto extraOut = TrellisProcessor::channelsOf (layouts.outputBuses, 1);

    if (extraOut > 0)
        return false;

    const auto sideSupported = side >= 0 && side <= 2;

    if (mainIn == 1)
        return (mainOut == 1 || mainOut == 2) && sideSupported;

    if (mainIn == 2)
        return mainOut == 2 && sideSupported;

    // No main input, or one wider than stereo, ends here whatever the output.
    return false;
}
