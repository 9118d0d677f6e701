#pragma once

#include "plugin/clap/ClapParameters.h"

#include "clap/host.h"

#include <array>
#include <atomic>

/** Parameter changes that the plug-in itself makes (the editor's gestures, state loads),
    on their way to the host as output events.

    The processor reports them on whatever thread makes them; they wait here without a
    lock on the reading side and leave with the next process call or parameter flush,
    which the outbox asks the host for.
*/
class ClapParameterOutbox : public juce::AudioProcessorListener
{
public:
    ClapParameterOutbox (const ClapParameters& parameters, const clap_host_t& host);

    /** Pushes the waiting changes into the host's list (audio thread, or main thread while
        inactive); nothing allocates. */
    void sendTo (const clap_output_events_t* events) noexcept;

    bool isEmpty() const noexcept;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    enum class Kind : uint16_t { value, gestureBegin, gestureEnd };

    struct Change
    {
        Kind kind = Kind::value;
        int index = 0;
        float normalised = 0.0f;
    };

    void post (Kind kind, int index, float normalised);
    bool push (const clap_output_events_t* events, const Change& change) noexcept;

    static constexpr int capacity = 1024;

    const ClapParameters& parameters;
    const clap_host_t& host;
    const clap_host_params_t* hostParams = nullptr;

    juce::AbstractFifo fifo { capacity };
    std::array<Change, capacity> changes;
    juce::SpinLock writerLock;

    // Changes lost to a full queue are replaced by the current values of every parameter.
    std::atomic<bool> overflowed { false };

    JUCE_DECLARE_NON_COPYABLE (ClapParameterOutbox)
};
