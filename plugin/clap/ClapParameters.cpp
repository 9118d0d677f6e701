/*
 * Keeps one entry per processor parameter, in the processor's order, so an entry's index is also
 * the parameter's index in listener callbacks. Calls from the host find the entry by id, then
 * convert between the framework's normalised value and CLAP's plain one through toPlain and
 * toNormalised. The list is built once in the constructor and holds plain pointers, so the
 * processor must outlive it.
 */
#include "plugin/clap/ClapParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::String identifierOf (juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    return juce::String (parameter.getParameterIndex());
}

int stepsOf (juce::AudioProcessorParameter& parameter)
{
    const auto steps = parameter.getNumSteps();

    // At least two steps are required because the conversions divide by steps - 1. The framework's
    // default step count means no real step count was given, so such a parameter is treated as
    // continuous.
    if ((parameter.isDiscrete() || parameter.isBoolean())
        && steps >= 2 && steps < juce::AudioProcessor::getDefaultNumParameterSteps())
        return steps;

    return 0;
}
} // namespace

ClapParameters::ClapParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        Entry entry;
        entry.parameter = parameter;
        entry.steps = stepsOf (*parameter);
        // The entry joins the list only after its id is settled, so the search below compares it
        // with earlier parameters alone. When two hashes collide, the ids therefore depend on the
        // parameter order.
        entry.id = idForIdentifier (identifierOf (*parameter));

        // identifiers are unique within a processor; should two texts hash alike, the later
        // parameter moves to the next free id so that both stay reachable
        while (find (entry.id) != nullptr || entry.id == CLAP_INVALID_ID)
            ++entry.id;

        entries.push_back (entry);
    }
}

clap_id ClapParameters::idForIdentifier (const juce::String& identifier) noexcept
{
    // 32-bit FNV-1a over the UTF-8 text: fixed across builds and platforms
    uint32_t hash = 2166136261u;

    for (auto p = identifier.toUTF8(); *p != 0; ++p)
    {
        hash ^= (uint8_t) *p;
        hash *= 16777619u;
    }

    // The invalid id is reserved, so a text that hashes to it gets 0 instead.
    return hash == CLAP_INVALID_ID ? 0 : hash;
}

const ClapParameters::Entry* ClapParameters::find (clap_id id) const noexcept
{
    for (auto& entry : entries)
        if (entry.id == id)
            return &entry;

    return nullptr;
}

int ClapParameters::indexOf (clap_id id) const noexcept
{
    if (auto* entry = find (id))
        return (int) (entry - entries.data());

    // Callers test for a negative result before they index the list, since the conversions do no
    // range check of their own.
    return -1;
}

clap_id ClapParameters::idAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].id : CLAP_INVALID_ID;
}

float ClapParameters::normalisedValueAt (int index) const noexcept
{
    return entries[(size_t) index].parameter->getValue();
}

double ClapParameters::toPlain (int index, float normalised) const noexcept
{
    const auto steps = entries[(size_t) index].steps;
    const auto clamped = juce::jlimit (0.0, 1.0, (double) normalised);

    if (steps == 0)
        return clamped;

    // With ten steps, 0.5 gives 4.5 and rounds to step 5. Rounding also absorbs float error: step
    // 4 is stored as about 0.4444, and times 9 that comes back as 4.
    return std::round (clamped * (double) (steps - 1));
}

float ClapParameters::toNormalised (int index, double plain) const noexcept
{
    const auto steps = entries[(size_t) index].steps;

    if (steps == 0)
        return (float) juce::jlimit (0.0, 1.0, plain);

    // CLAP hosts read a stepped value as its integer cast, so 4.7 is step 4
    const auto step = juce::jlimit (0.0, (double) (steps - 1), std::trunc (plain));
    // With ten steps, a plain 4.7 is cut to 4 and becomes 4 / 9, about 0.4444; a plain 12 is first
    // limited to 9 and becomes 1.
    return (float) (step / (double) (steps - 1));
}

bool ClapParameters::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= entries.size())
        return false;

    const auto& entry = entries[index];
    auto& parameter = *entry.parameter;

    info = {};
    info.id = entry.id;
    info.flags = 0;

    if (parameter.isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;

    if (entry.steps > 0)
        info.flags |= CLAP_PARAM_IS_STEPPED;

    info.cookie = nullptr;
    parameter.getName (CLAP_NAME_SIZE - 1).copyToUTF8 (info.name, sizeof (info.name));
    info.module[0] = 0;
    info.min_value = 0.0;
    // The highest plain value is the last step's index, so ten steps run from 0 to 9.
    info.max_value = entry.steps > 0 ? (double) (entry.steps - 1) : 1.0;
    info.default_value = toPlain ((int) index, parameter.getDefaultValue());
    return true;
}

bool ClapParameters::getValue (clap_id id, double& value) const
{
    const auto index = indexOf (id);

    if (index < 0)
        return false;

    value = toPlain (index, entries[(size_t) index].parameter->getValue());
    return true;
}

bool ClapParameters::valueToText (clap_id id, double value, char* display, uint32_t size) const
{
    const auto index = indexOf (id);

    if (index < 0 || display == nullptr || size == 0 || ! std::isfinite (value))
        return false;

    // One byte of the buffer is left for the terminator. The length passed here counts characters,
    // so the copy below also limits the UTF-8 bytes to size.
    const auto text = entries[(size_t) index].parameter->getText (toNormalised (index, value), (int) size - 1);
    text.copyToUTF8 (display, size);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* display, double& value) const
{
    const auto index = indexOf (id);

    if (index < 0 || display == nullptr)
        return false;

    const auto normalised = entries[(size_t) index].parameter->getValueForText (juce::String::fromUTF8 (display));
    // The parsed value passes through toPlain, so text for a stepped parameter always yields a
    // whole step within range.
    value = toPlain (index, normalised);
    return true;
}

bool ClapParameters::applyHostValue (clap_id id, double value) noexcept
{
    const auto index = indexOf (id);

    if (index < 0 || ! std::isfinite (value))
        return false;

    auto& entry = entries[(size_t) index];
    const auto before = entry.parameter->getValue();

    // Only the parameter itself: the host already knows the value, so nothing is echoed back.
    entry.parameter->setValue (toNormalised (index, value));
    // The value is read back after setting, so a host value that lands on the current step reports
    // no change. A continuous parameter always returns false, even when its value moved.
    return entry.steps > 0 && entry.parameter->getValue() != before;
}
