#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "clap/ext/params.h"

#include <vector>

/** The processor's parameters as CLAP sees them.

    Continuous parameters keep their normalised range 0..1. Discrete parameters (choices
    and switches) are stepped and count in whole steps, 0 .. steps - 1, because a CLAP host
    turns a stepped value into an integer: a list of ten entries on 0..1 could only ever
    reach its first and last entry. A fractional step is cut to its whole part, as the host
    itself reads it.

    Ids come from each parameter's identifier text, so that a host's automation and saved
    projects keep pointing at the same parameter whatever its position in the list.
*/
class ClapParameters
{
public:
    explicit ClapParameters (juce::AudioProcessor& processor);

    uint32_t count() const noexcept { return (uint32_t) entries.size(); }

    bool getInfo (uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* display, uint32_t size) const;
    bool textToValue (clap_id id, const char* display, double& value) const;

    /** Position of the parameter with this id in the processor's list, or -1. */
    int indexOf (clap_id id) const noexcept;

    clap_id idAt (int index) const noexcept;

    /** The parameter's present value, normalised. */
    float normalisedValueAt (int index) const noexcept;

    /** Sets a parameter from a host value (any thread, no allocation); unknown ids and
        values that are not numbers are ignored. True when a stepped parameter changed,
        which may change how the others read. */
    bool applyHostValue (clap_id id, double value) noexcept;

    bool isStepped (int index) const noexcept { return entries[(size_t) index].steps > 0; }

    double toPlain (int index, float normalised) const noexcept;
    float toNormalised (int index, double plain) const noexcept;

    /** The stable id of a parameter identifier text. */
    static clap_id idForIdentifier (const juce::String& identifier) noexcept;

private:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        clap_id id = CLAP_INVALID_ID;
        int steps = 0; // 0 for a continuous parameter
    };

    const Entry* find (clap_id id) const noexcept;

    std::vector<Entry> entries;
};
