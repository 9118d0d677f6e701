/*
 * Sets the starting state of a processor and guards access to its preset path, which is an
 * immutable string behind an atomic shared pointer, so a reader copies either the old path or the
 * new one whole.
 */
#include "trellis/audio/TrellisProcessor.h"

TrellisProcessor::TrellisProcessor (const juce::String& productName)
    : name (productName),
      currentPresetPath (std::make_shared<const juce::String>())
{
    random.setSeedRandomly();

    position.bpm = 120.0;
    position.timeSigNumerator = 4;
    position.timeSigDenominator = 4;
    position.frameRate = juce::AudioPlayHead::fps23976;
}

TrellisProcessor::~TrellisProcessor() = default;

void TrellisProcessor::setSoftBypass (bool engage)
{
    bypassState = engage;
}

int TrellisProcessor::channelsOf (const juce::Array<juce::AudioChannelSet>& buses, int index)
{
    return juce::isPositiveAndBelow (index, buses.size()) ? buses.getReference (index).size() : 0;
}

bool TrellisProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = channelsOf (layouts.inputBuses, 0);
    const auto mainOut = channelsOf (layouts.outputBuses, 0);

    // A missing or disabled main input counts as 0 channels and falls through to the refusal, as
    // do three or more.
    if (mainIn == 1)
        return mainOut == 1 || mainOut == 2;

    if (mainIn == 2)
        return mainOut == 2;

    return false;
}

juce::String TrellisProcessor::getCurrentPresetPath() const
{
    // The constructor stores an empty string, so the pointer is not null; the loaded temporary
    // keeps the text alive while it is copied.
    return *currentPresetPath.load();
}

void TrellisProcessor::setCurrentPresetPath (const juce::String& newPath)
{
    currentPresetPath.exchange (std::make_shared<const juce::String> (newPath));
}
