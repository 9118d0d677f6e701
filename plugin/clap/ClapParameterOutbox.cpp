/*
 * Queues value changes and gesture marks from the processor's callbacks in a fixed ring, and turns
 * them into CLAP events when sendTo drains it. Writers go through post, which lets them in one at
 * a time and then asks the host for a flush. When the ring is full, a flag stands for the lost
 * entries, and sendTo follows the drained queue with current parameter values.
 */
#include "plugin/clap/ClapParameterOutbox.h"

ClapParameterOutbox::ClapParameterOutbox (const ClapParameters& parametersToUse, const clap_host_t& hostToUse)
    : parameters (parametersToUse), host (hostToUse)
{
    if (host.get_extension != nullptr)
        hostParams = static_cast<const clap_host_params_t*> (host.get_extension (&host, CLAP_EXT_PARAMS));
}

void ClapParameterOutbox::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    post (Kind::value, index, newValue);
}

void ClapParameterOutbox::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    post (Kind::gestureBegin, index, 0.0f);
}

void ClapParameterOutbox::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    post (Kind::gestureEnd, index, 0.0f);
}

void ClapParameterOutbox::post (Kind kind, int index, float normalised)
{
    if (parameters.idAt (index) == CLAP_INVALID_ID)
        return;

    {
        // The fifo supports one writer at a time, while callbacks may come from several threads.
        // The scope closes before request_flush, so the entry is published and the lock is free
        // when the host is called.
        const juce::SpinLock::ScopedLockType lock (writerLock);
        const auto scope = fifo.write (1);

        // The single slot lies in one block or the other; none in either means the ring is full.
        // The fifo keeps one slot empty, so 1024 slots hold 1023 changes.
        if (scope.blockSize1 + scope.blockSize2 == 0)
            overflowed.store (true);
        else
            changes[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = { kind, index, normalised };
    }

    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

bool ClapParameterOutbox::isEmpty() const noexcept
{
    return fifo.getNumReady() == 0 && ! overflowed.load();
}

bool ClapParameterOutbox::push (const clap_output_events_t* events, const Change& change) noexcept
{
    const auto id = parameters.idAt (change.index);

    if (change.kind == Kind::value)
    {
        clap_event_param_value_t event {};
        event.header.size = sizeof (event);
        event.header.time = 0;
        event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        event.header.type = CLAP_EVENT_PARAM_VALUE;
        event.header.flags = 0;
        event.param_id = id;
        event.cookie = nullptr;
        // Minus one is CLAP's wildcard, so the value addresses the whole parameter and not a note.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = parameters.toPlain (change.index, change.normalised);
        return events->try_push (events, &event.header);
    }

    clap_event_param_gesture_t event {};
    event.header.size = sizeof (event);
    event.header.time = 0;
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = change.kind == Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    event.header.flags = 0;
    event.param_id = id;
    return events->try_push (events, &event.header);
}

void ClapParameterOutbox::sendTo (const clap_output_events_t* events) noexcept
{
    if (events == nullptr || events->try_push == nullptr)
        return;

    const auto ready = fifo.getNumReady();

    if (ready > 0)
    {
        const auto scope = fifo.read (ready);

        for (int i = 0; i < scope.blockSize1; ++i)
            push (events, changes[(size_t) (scope.startIndex1 + i)]);

        // The second block holds what wrapped round: ten changes from slot 1020 are read as 1020
        // to 1023, then 0 to 5.
        for (int i = 0; i < scope.blockSize2; ++i)
            push (events, changes[(size_t) (scope.startIndex2 + i)]);
    }

    // The flag is cleared before the values are read, so an overflow during the loop sets it again
    // for the next call.
    if (overflowed.exchange (false))
    {
        for (int index = 0; index < (int) parameters.count(); ++index)
            push (events, { Kind::value, index, parameters.normalisedValueAt (index) });
    }
}
