/*
 * Bridges the host's C function tables to one juce::AudioProcessor: the table entries are
 * captureless lambdas, and those that need the instance find it through plugin_data. init builds
 * the processor, its parameters and the outbox; activate sizes the scratch buffer; process then
 * applies events, runs the audio through scratch in parts and sends outgoing events. Messages,
 * text rescans, state and the editor are main-thread work. The threads meet in atomics:
 * loadingState and blocksInFlight keep a state load out of running audio, while
 * latencyAtActivation and restartRequested turn a latency change into a single restart request.
 */
#include "plugin/clap/ClapPluginInstance.h"

#include "plugin/clap/ClapJuceRuntime.h"
#include "plugin/clap/ClapWindowSystem.h"

#include <cstring>
#include <limits>
#include <thread>

namespace
{
// How often the host's main thread delivers the framework's waiting messages and, while the
// editor is open, its X events and its 10 ms animation timers.
constexpr uint32_t messageTimerPeriodMs = 20;
constexpr uint32_t editorTimerPeriodMs = 10;

// Sets only how much one read asks for, since loadState puts a buffer of this size on the stack;
// the state itself may be far longer.
constexpr size_t stateChunkSize = 4096;

// Bounds the scratch buffer and each call of processBlock: with a host maximum of 20000, a block
// of 20000 frames runs as 8192, 8192 and 3616.
constexpr uint32_t maximumChunkFrames = 8192;

// The cast from the host's untyped pointer is unchecked, so the caller must pair Extension with
// the matching id. Null covers both a host without get_extension and one that lacks the extension,
// so users of the result test it first.
template <typename Extension>
const Extension* hostExtension (const clap_host_t* host, const char* id)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;

    return static_cast<const Extension*> (host->get_extension (host, id));
}
} // namespace

//==============================================================================
ClapPluginInstance* ClapPluginInstance::from (const clap_plugin_t* p) noexcept
{
    return p != nullptr ? static_cast<ClapPluginInstance*> (p->plugin_data) : nullptr;
}

// Result is deduced from the fallback, so the fallback's type must be the one the C callback
// returns, or be named explicitly at the call.
template <typename Result, typename Call>
Result ClapPluginInstance::onInstance (const clap_plugin_t* p, Result fallback, Call&& call)
{
    auto* self = from (p);
    return self != nullptr ? call (*self) : fallback;
}

template <typename Call>
void ClapPluginInstance::onInstance (const clap_plugin_t* p, Call&& call)
{
    if (auto* self = from (p))
        call (*self);
}

template <typename Call>
bool ClapPluginInstance::onParameters (const clap_plugin_t* p, Call&& call)
{
    auto* self = from (p);
    // parameters stays null until init has succeeded, so parameter queries before that answer
    // false instead of reaching a missing object.
    return self != nullptr && self->parameters != nullptr && call (*self->parameters);
}

template <typename Call>
bool ClapPluginInstance::onEditor (const clap_plugin_t* p, Call&& call)
{
    auto* self = from (p);
    // editorView exists only between a successful createGui and destroyGui, which makes every call
    // on the view outside that span answer false.
    return self != nullptr && self->editorView != nullptr && call (*self->editorView);
}

//==============================================================================
ClapPluginInstance::ClapPluginInstance (const clap_host_t* hostToUse,
                                        const clap_plugin_descriptor_t* descriptor,
                                        ProcessorFactory factory,
                                        StateCheck stateCheck)
    : host (hostToUse), createProcessor (std::move (factory)), acceptsState (std::move (stateCheck))
{
    // Only the pointer is stored, so the descriptor has to outlive the instance.
    plugin.desc = descriptor;
    plugin.plugin_data = this;

    plugin.init = [] (const clap_plugin_t* p) { return onInstance (p, false, [] (auto& self) { return self.init(); }); };
    // The host ends the instance's life here, so it must have been allocated with new and must
    // have no other owner; the plug-in pointer is dead once this returns.
    plugin.destroy = [] (const clap_plugin_t* p) { delete from (p); };

    plugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFramesCount)
    {
        return onInstance (p, false, [=] (auto& self) { return self.activate (rate, minFrames, maxFramesCount); });
    };

    plugin.deactivate = [] (const clap_plugin_t* p) { onInstance (p, [] (auto& self) { self.deactivate(); }); };

    plugin.start_processing = [] (const clap_plugin_t* p)
    {
        return onInstance (p, false, [] (auto& self) { return self.startProcessing(); });
    };

    plugin.stop_processing = [] (const clap_plugin_t* p) { onInstance (p, [] (auto& self) { self.stopProcessing(); }); };
    plugin.reset = [] (const clap_plugin_t* p) { onInstance (p, [] (auto& self) { self.reset(); }); };

    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process) -> clap_process_status
    {
        if (process == nullptr)
            return CLAP_PROCESS_ERROR;

        // Result is named because the CLAP constant is an enumerator, and deducing from it would
        // give the enumeration's type rather than clap_process_status.
        return onInstance<clap_process_status> (p, CLAP_PROCESS_ERROR, [=] (auto& self) { return self.process (*process); });
    };

    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) -> const void*
    {
        if (id == nullptr)
            return nullptr;

        return onInstance<const void*> (p, nullptr, [=] (auto& self) { return self.getExtension (id); });
    };

    plugin.on_main_thread = [] (const clap_plugin_t* p) { onInstance (p, [] (auto& self) { self.onMainThread(); }); };
}

ClapPluginInstance::~ClapPluginInstance()
{
    // A host should destroy the editor first; one that does not still gets it closed.
    destroyGui();

    // A host that destroys without deactivating still gets releaseResources called before the
    // processor goes.
    if (active.load())
        deactivate();

    // The host must stop calling back with this timer before the instance behind it is gone.
    if (hostTimers != nullptr && messageTimer != CLAP_INVALID_ID)
        hostTimers->unregister_timer (host, messageTimer);

    if (processor != nullptr)
    {
        // Removed while both objects are alive; otherwise the processor would keep a pointer to a
        // deleted listener.
        if (outbox != nullptr)
            processor->removeListener (outbox.get());

        processor->setPlayHead (nullptr);
    }

    // Reverse order of creation: the outbox was built on the parameters, and the parameters on the
    // processor, so each goes before what it refers to.
    outbox.reset();
    parameters.reset();
    processor.reset();
}


//==============================================================================
bool ClapPluginInstance::init()
{
    // A second init is refused, because replacing the processor would leave parameters and outbox
    // referring to the old one.
    if (processor != nullptr || ! ClapJuceRuntime::isRunning())
        return false;

    ClapJuceRuntime::attachToCurrentThread();

    // The factory hands over ownership; a null result makes init fail with nothing else built.
    processor.reset (createProcessor());

    if (processor == nullptr)
        return false;

    // CLAP has no disabled ports: the side chain becomes an ordinary input, and a host that
    // leaves it unconnected hands in silence, which the processor treats like a disabled bus.
    processor->enableAllBuses();
    // Runs after the buses are enabled, since a disabled bus gets no port, and the layout found
    // here is the one processChunk relies on later.
    mapPorts();

    parameters = std::make_unique<ClapParameters> (*processor);
    outbox = std::make_unique<ClapParameterOutbox> (*parameters, *host);
    processor->addListener (outbox.get());
    // The processor keeps this pointer to a member, so the destructor clears it again.
    processor->setPlayHead (&playHead);

    // Host extensions are looked up here and not in the constructor, because CLAP forbids
    // get_extension before the plug-in's init.
    hostLatency = hostExtension<clap_host_latency_t> (host, CLAP_EXT_LATENCY);
    hostParams = hostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS);
    hostGui = hostExtension<clap_host_gui_t> (host, CLAP_EXT_GUI);

    // Gives checkTexts its baseline, one entry per parameter in index order; its loop runs over
    // this vector's size, so a parameter left out here would never be compared.
    for (int index = 0; index < (int) parameters->count(); ++index)
        steppedValues.push_back (parameters->normalisedValueAt (index));
    hostTimers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);

    // Without a timer the instance still works: messages are then delivered only when the host
    // calls on_main_thread. The id is reset on failure because the destructor takes any other
    // value for a registered timer.
    if (hostTimers != nullptr && hostTimers->register_timer != nullptr)
        if (! hostTimers->register_timer (host, messageTimerPeriodMs, &messageTimer))
            messageTimer = CLAP_INVALID_ID;

    return true;
}

void ClapPluginInstance::mapPorts()
{
    // One routine serves both directions. Buses without channels are skipped, so a port index can
    // differ from its bus index: if input bus 0 is empty and bus 1 is stereo, port 0 stands for
    // bus 1.
    auto mapDirection = [this] (bool isInput, std::array<Port, maximumPorts>& ports, int& count)
    {
        count = 0;

        for (int bus = 0; bus < processor->getBusCount (isInput) && count < maximumPorts; ++bus)
        {
            auto* b = processor->getBus (isInput, bus);
            const auto channels = b != nullptr && b->isEnabled() ? b->getNumberOfChannels() : 0;

            // firstChannel is where the bus starts in the shared block buffer: a stereo main input
            // and a mono side chain give { 0, 2, 0 } and { 1, 1, 2 }.
            if (channels > 0)
                ports[(size_t) count++] = { bus, channels, processor->getChannelIndexInProcessBlockBuffer (isInput, bus, 0) };
        }
    };

    mapDirection (true, inputPorts, numInputPorts);
    mapDirection (false, outputPorts, numOutputPorts);
}

bool ClapPluginInstance::activate (double newSampleRate, uint32_t, uint32_t maxFramesCount)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    // The zero check on frames matters to process, whose loop would never advance with maxFrames
    // at 0.
    if (processor == nullptr || active.load() || ! (newSampleRate > 0.0) || maxFramesCount == 0)
        return false;

    sampleRate = newSampleRate;

    // Longer host blocks are processed in parts, so a host's huge maximum costs no memory.
    maxFrames = juce::jmin (maxFramesCount, maximumChunkFrames);

    // Inputs and outputs share the block's channels, as processBlock expects, so the wider side
    // decides: 3 inputs and 2 outputs need 3 channels.
    const auto channels = juce::jmax (1, processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    // Allocated here so that processChunk can borrow this memory on the audio thread.
    scratch.setSize (channels, (int) maxFrames, false, true, false);

    // Both calls get the capped size, not the host's maximum, because no chunk handed to
    // processBlock is longer than that.
    processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFrames);
    processor->prepareToPlay (sampleRate, (int) maxFrames);

    const auto latencyNow = processor->getLatencySamples();

    // CLAP allows this call during activate. active is still false here, so a host that asks for
    // the latency from inside changed gets the processor's new value, not the old stored one.
    if (latencyNow != latencyAtActivation.load() && hostLatency != nullptr && hostLatency->changed != nullptr)
        hostLatency->changed (host);

    latencyAtActivation.store (latencyNow);
    // Arms checkLatency again: one restart may be requested per activation.
    restartRequested.store (false);
    // Set last, so that process refuses blocks until the buffer and the processor are prepared.
    active.store (true);
    return true;
}

void ClapPluginInstance::deactivate()
{
    if (processor == nullptr || ! active.load())
        return;

    processing.store (false);
    // Cleared before the resources are released, so that a later process call returns an error
    // instead of running an unprepared processor. A repeated call returns early above.
    active.store (false);
    processor->releaseResources();
}

bool ClapPluginInstance::startProcessing()
{
    if (! active.load())
        return false;

    processing.store (true);
    return true;
}

void ClapPluginInstance::stopProcessing()
{
    processing.store (false);
}

void ClapPluginInstance::reset()
{
    if (processor != nullptr && active.load())
        processor->reset();
}

//==============================================================================
clap_process_status ClapPluginInstance::process (const clap_process_t& process) noexcept
{
    // active also implies that init succeeded and maxFrames is at least 1, which everything below
    // depends on.
    if (processor == nullptr || ! active.load())
        return CLAP_PROCESS_ERROR;

    const juce::ScopedNoDenormals noDenormals;

    // Every event of the block takes effect before the block (see the class comment).
    applyInputEvents (process.in_events);
    playHead.setTransport (process.transport, sampleRate);

    // The order matters: the block counts itself in before it reads the flag, while loadState
    // raises the flag before it reads the count. So either the block sees the load and stays
    // silent, or the load sees the block and waits.
    blocksInFlight.fetch_add (1);
    // Read once, so all chunks of this block get the same answer even if a load begins halfway.
    const auto silent = loadingState.load();

    // With no frames the loop is skipped, yet events are still applied and outgoing ones sent. A
    // block longer than the host announced is split like any other.
    for (uint32_t offset = 0; offset < process.frames_count;)
    {
        const auto frames = juce::jmin (process.frames_count - offset, maxFrames);
        processChunk (process, offset, frames, silent);
        offset += frames;
    }

    outbox->sendTo (process.out_events);
    checkLatency();
    // Comes after the last use of the processor, since a waiting loadState may go ahead as soon as
    // the count reaches 0.
    blocksInFlight.fetch_sub (1);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPluginInstance::applyInputEvents (const clap_input_events_t* in) noexcept
{
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;

    const auto count = in->size (in);
    auto steppedChanged = false;

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* header = in->get (in, i);

        // Skips events of other spaces and types, and headers too short for the struct they are
        // cast to below.
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID
            || header->type != CLAP_EVENT_PARAM_VALUE || header->size < sizeof (clap_event_param_value_t))
            continue;

        const auto* event = reinterpret_cast<const clap_event_param_value_t*> (header);
        // The call stands left of the or: the other way round, the first stepped change would
        // short-circuit it and the block's remaining values would be dropped.
        steppedChanged = parameters->applyHostValue (event->param_id, event->value) || steppedChanged;
    }

    // The texts may only be rescanned on the main thread; request_callback may be called here.
    if (steppedChanged && ! textCheckRequested.exchange (true) && host->request_callback != nullptr)
        host->request_callback (host);
}

void ClapPluginInstance::checkTexts()
{
    // Cleared before the values are read, so a change arriving during the comparison requests
    // another check rather than being lost.
    textCheckRequested.store (false);

    if (parameters == nullptr)
        return;

    auto changed = false;

    for (int index = 0; index < (int) steppedValues.size(); ++index)
    {
        const auto value = parameters->normalisedValueAt (index);

        // Only stepped parameters trigger a rescan, but the loop does not stop at the first one
        // found, because the stored value of each parameter must be brought up to date.
        if (parameters->isStepped (index) && value != steppedValues[(size_t) index])
            changed = true;

        steppedValues[(size_t) index] = value;
    }

    if (changed && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_TEXT);
}

void ClapPluginInstance::processChunk (const clap_process_t& process, uint32_t offset, uint32_t frames,
                                       bool silent) noexcept
{
    const auto numFrames = (int) frames;
    // Refers to scratch's memory without copying, with the length cut to this chunk; frames must
    // therefore not exceed maxFrames.
    juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), numFrames);
    // Channels that no input fills, such as an unconnected side chain or output-only channels,
    // would otherwise still hold the previous chunk's audio.
    block.clear();

    const auto numInputs = process.audio_inputs != nullptr ? process.audio_inputs_count : 0;
    const auto numOutputs = process.audio_outputs != nullptr ? process.audio_outputs_count : 0;

    for (int port = 0; port < numInputPorts && (uint32_t) port < numInputs; ++port)
    {
        const auto& source = process.audio_inputs[port];
        const auto& target = inputPorts[(size_t) port];

        // A port without 32-bit buffers stays silent, as does a single null channel below.
        if (source.data32 == nullptr)
            continue;

        // The narrower side limits the copy: a mono source on a stereo port fills the first
        // channel and leaves the second silent. All inputs are copied before any output is
        // written, so the host may pass the same buffers for both.
        for (int channel = 0; channel < target.channels && (uint32_t) channel < source.channel_count; ++channel)
            if (source.data32[channel] != nullptr)
                block.copyFrom (target.firstChannel + channel, 0, source.data32[channel] + offset, numFrames);
    }

    {
        // The audio thread never waits for the callback lock, and never processes without
        // it: whoever holds it (a state or preset load setting the parameters and the
        // oscillators' run state, a state save, the editor's locked-parameter list) may be
        // changing what the block reads. A block that finds it held gives what the
        // framework's own clients give while the processor is suspended: silence.
        const juce::ScopedTryLock lock (processor->getCallbackLock());

        // The lock is tried anew for each chunk, so in a split block one chunk can be silent and
        // the next one sound.
        if (silent || ! lock.isLocked() || processor->isSuspended())
            block.clear();
        else
            processor->processBlock (block, midi);
    }

    // The same buffer serves every chunk, so events the processor leaves in it would come back as
    // input to the next one.
    midi.clear();

    for (uint32_t port = 0; port < numOutputs; ++port)
    {
        auto& target = process.audio_outputs[port];

        if (target.data32 == nullptr)
            continue;

        // A set bit tells the host that a channel holds one constant value; clearing the mask
        // makes it read all the samples.
        target.constant_mask = 0;

        for (uint32_t channel = 0; channel < target.channel_count; ++channel)
        {
            auto* destination = target.data32[channel];

            if (destination == nullptr)
                continue;

            // Ports or channels beyond the mapped ones are zeroed rather than left alone, since
            // the host's buffers may hold old data: a stereo port offered 4 channels gets audio in
            // two and silence in two.
            if ((int) port < numOutputPorts && (int) channel < outputPorts[port].channels)
                std::memcpy (destination + offset, block.getReadPointer (outputPorts[port].firstChannel + (int) channel),
                             sizeof (float) * frames);
            else
                std::memset (destination + offset, 0, sizeof (float) * frames);
        }
    }
}

void ClapPluginInstance::checkLatency() noexcept
{
    // The processor reports its latency once it processes; CLAP lets latency change only
    // while deactivated, so an active instance asks the host to restart it.
    if (processor->getLatencySamples() != latencyAtActivation.load() && ! restartRequested.exchange (true))
        if (host->request_restart != nullptr)
            host->request_restart (host);
}

//==============================================================================
const void* ClapPluginInstance::getExtension (const char* id) const
{
    // Ids are compared by content because the host passes its own copy of the string. The tables
    // are static and shared by all instances, so the returned pointers stay valid.
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &audioPortsExtension;

    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &paramsExtension;

    if (std::strcmp (id, CLAP_EXT_STATE) == 0)
        return &stateExtension;

    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
        return &latencyExtension;

    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerExtension;

    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &guiExtension;

    return nullptr;
}

void ClapPluginInstance::onMainThread()
{
    dispatchMessages();
}

void ClapPluginInstance::dispatchMessages()
{
    // Runs first, because handling messages can both draw in the editor and change parameters,
    // which the flush and the text check below then pick up.
    ClapJuceRuntime::dispatchPendingMessages();

    // what the editor drew or changed while handling them goes to the window system now
    if (editorView != nullptr)
        ClapWindowSystem::flush();

    checkTexts();
}

//==============================================================================
bool ClapPluginInstance::isGuiApiSupported (const char* api, bool isFloating) const
{
    // On Linux nothing but a host timer would deliver the editor's X events.
    return processor != nullptr && processor->hasEditor()
           && (messageTimer != CLAP_INVALID_ID || ! ClapWindowSystem::eventsNeedHostTimer())
           && ClapEditorView::isApiSupported (api, isFloating);
}

bool ClapPluginInstance::createGui (const char* api, bool isFloating)
{
    if (editorView != nullptr || ! isGuiApiSupported (api, isFloating))
        return false;

    // Held locally until create succeeds, so a failed attempt leaves editorView null and the host
    // can try again.
    auto view = std::make_unique<ClapEditorView> (*processor, *host, hostGui);

    if (! view->create())
        return false;

    editorView = std::move (view);

    // A failed registration is not fatal: the slower message timer, which isGuiApiSupported
    // requires where events need a timer, still serves the editor.
    if (! ClapWindowSystem::eventsNeedHostTimer() || hostTimers == nullptr || hostTimers->register_timer == nullptr
        || ! hostTimers->register_timer (host, editorTimerPeriodMs, &editorTimer))
        editorTimer = CLAP_INVALID_ID;

    return true;
}

void ClapPluginInstance::destroyGui()
{
    // Makes the call repeatable: the destructor runs it even after the host has closed the editor
    // itself.
    if (editorView == nullptr)
        return;

    // A valid id can only come from a registration through hostTimers, so hostTimers is not null
    // here.
    if (editorTimer != CLAP_INVALID_ID && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer (host, editorTimer);

    editorTimer = CLAP_INVALID_ID;
    editorView.reset();
}

//==============================================================================
uint32_t ClapPluginInstance::audioPortCount (bool isInput) const
{
    if (processor == nullptr)
        return 0;

    return (uint32_t) (isInput ? numInputPorts : numOutputPorts);
}

bool ClapPluginInstance::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    // Also covers a missing processor, for which the count is 0.
    if (index >= audioPortCount (isInput))
        return false;

    const auto& port = (isInput ? inputPorts : outputPorts)[index];
    // mapPorts recorded only buses that exist, so the pointer is used unchecked.
    const auto* bus = processor->getBus (isInput, port.bus);

    info = {};
    info.id = index;
    bus->getName().copyToUTF8 (info.name, sizeof (info.name));
    info.flags = port.bus == 0 ? CLAP_AUDIO_PORT_IS_MAIN : 0;
    info.channel_count = (uint32_t) port.channels;
    // Widths other than one or two channels have no standard type name here, so the host goes by
    // channel_count.
    info.port_type = port.channels == 1 ? CLAP_PORT_MONO : port.channels == 2 ? CLAP_PORT_STEREO : nullptr;

    // The main buses work in place when their widths agree.
    const auto& opposite = isInput ? outputPorts : inputPorts;
    const auto numOpposite = isInput ? numOutputPorts : numInputPorts;
    // The pair names the opposite port's id, and ids equal indices, so 0 means the opposite main
    // port. Stereo in and out gives 0; mono in with stereo out gives CLAP_INVALID_ID, as does a
    // side chain.
    info.in_place_pair = port.bus == 0 && numOpposite > 0 && opposite[0].bus == 0 && opposite[0].channels == port.channels
                             ? 0
                             : CLAP_INVALID_ID;
    return true;
}

//==============================================================================
void ClapPluginInstance::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    if (processor == nullptr)
        return;

    // Does what process does around the audio, for hosts that change parameters while no blocks
    // run.
    applyInputEvents (in);
    outbox->sendTo (out);
}

bool ClapPluginInstance::saveState (const clap_ostream_t* stream)
{
    if (processor == nullptr || stream == nullptr || stream->write == nullptr)
        return false;

    juce::MemoryBlock data;
    processor->getStateInformation (data);

    const auto* bytes = static_cast<const char*> (data.getData());
    uint64_t written = 0;

    while (written < data.getSize())
    {
        // The host may take fewer bytes than offered: for 10000 bytes and a host taking at most
        // 4096, the writes move 4096, 4096 and 1808. Zero counts as failure, or the loop could
        // spin forever.
        const auto result = stream->write (stream, bytes + written, data.getSize() - written);

        if (result <= 0)
            return false;

        written += (uint64_t) result;
    }

    return true;
}

bool ClapPluginInstance::loadState (const clap_istream_t* stream)
{
    if (processor == nullptr || stream == nullptr || stream->read == nullptr)
        return false;

    juce::MemoryBlock data;
    char chunk[stateChunkSize];

    for (;;)
    {
        const auto result = stream->read (stream, chunk, sizeof (chunk));

        // In CLAP a negative result is an error and 0 is the end of the stream; short reads in
        // between are normal and simply appended.
        if (result < 0)
            return false;

        if (result == 0)
            break;

        // Clamped so that a host reporting more than it was asked for cannot make append read past
        // the chunk.
        data.append (chunk, (size_t) juce::jmin<int64_t> (result, (int64_t) sizeof (chunk)));
    }

    // The processor takes the size as an int, so anything larger is refused before the casts
    // below.
    if (data.isEmpty() || data.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;

    // A supplied check replaces the built-in one entirely. Without it only data carrying the XML
    // container's marker is tested; other data goes to the processor as it is.
    if (acceptsState)
    {
        if (! acceptsState (*processor, data.getData(), (int) data.getSize()))
            return false;
    }
    else if (data.getSize() >= 4 && juce::ByteOrder::littleEndianInt (data.getData()) == 0x21324356
             && juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize()) == nullptr)
    {
        // state in the framework's binary XML container that does not parse (cut short, bad size)
        return false;
    }

    {
        // Waits for at most the block that is running; the ones after it stay silent.
        loadingState.store (true);
        // Lowers the flag on every way out of this scope, an exception included; left raised, it
        // would silence every later block.
        const juce::ScopeGuard endLoad { [this] { loadingState.store (false); } };

        while (blocksInFlight.load() != 0)
            std::this_thread::yield();

        processor->setStateInformation (data.getData(), (int) data.getSize());
    }

    // Called directly, since the load already runs on the main thread and may have changed stepped
    // values.
    checkTexts();
    return true;
}

uint32_t ClapPluginInstance::latency() const
{
    if (processor == nullptr)
        return 0;

    // CLAP holds the latency constant from activation to deactivation; a change made while
    // active is reported after the restart it asked for.
    const auto samples = active.load() ? latencyAtActivation.load() : processor->getLatencySamples();
    // Clamped because a negative count would wrap to a huge unsigned number.
    return (uint32_t) juce::jmax (0, samples);
}

//==============================================================================
const clap_plugin_audio_ports_t ClapPluginInstance::audioPortsExtension {
    [] (const clap_plugin_t* p, bool isInput) -> uint32_t
    {
        return onInstance (p, 0u, [=] (auto& self) { return self.audioPortCount (isInput); });
    },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        return info != nullptr && onInstance (p, false, [=] (auto& self) { return self.audioPortInfo (index, isInput, *info); });
    }
};

const clap_plugin_params_t ClapPluginInstance::paramsExtension {
    [] (const clap_plugin_t* p) -> uint32_t
    {
        // Does not go through onParameters, whose bool result would turn the count into 0 or 1.
        auto* self = from (p);
        return self != nullptr && self->parameters != nullptr ? self->parameters->count() : 0;
    },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    {
        // The pointer is tested before the call because the lambda dereferences it.
        return info != nullptr && onParameters (p, [=] (auto& parameters) { return parameters.getInfo (index, *info); });
    },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    {
        return value != nullptr && onParameters (p, [=] (auto& parameters) { return parameters.getValue (id, *value); });
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
    {
        return onParameters (p, [=] (auto& parameters) { return parameters.valueToText (id, value, display, size); });
    },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value)
    {
        return value != nullptr && onParameters (p, [=] (auto& parameters) { return parameters.textToValue (id, display, *value); });
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        onInstance (p, [=] (auto& self) { self.flush (in, out); });
    }
};

const clap_plugin_state_t ClapPluginInstance::stateExtension {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream)
    {
        return onInstance (p, false, [=] (auto& self) { return self.saveState (stream); });
    },
    [] (const clap_plugin_t* p, const clap_istream_t* stream)
    {
        return onInstance (p, false, [=] (auto& self) { return self.loadState (stream); });
    }
};

const clap_plugin_latency_t ClapPluginInstance::latencyExtension {
    [] (const clap_plugin_t* p) -> uint32_t
    {
        return onInstance (p, 0u, [] (auto& self) { return self.latency(); });
    }
};

const clap_plugin_timer_support_t ClapPluginInstance::timerExtension {
    [] (const clap_plugin_t* p, clap_id id)
    {
        onInstance (p, [=] (auto& self)
        {
            // Both ids are CLAP_INVALID_ID while unregistered, so without the first test that id
            // would match. Either timer does the same full round of work.
            if (id != CLAP_INVALID_ID && (id == self.messageTimer || id == self.editorTimer))
                self.dispatchMessages();
        });
    }
};

const clap_plugin_gui_t ClapPluginInstance::guiExtension {
    // is_api_supported
    [] (const clap_plugin_t* p, const char* api, bool isFloating)
    {
        return onInstance (p, false, [=] (auto& self) { return self.isGuiApiSupported (api, isFloating); });
    },
    // get_preferred_api
    [] (const clap_plugin_t* p, const char** api, bool* isFloating)
    {
        // The outputs are written only once embedding is known to work, so on false the host's
        // variables stay untouched.
        if (api == nullptr || isFloating == nullptr
            || ! onInstance (p, false, [] (auto& self) { return self.isGuiApiSupported (ClapWindowSystem::api(), false); }))
            return false;

        *api = ClapWindowSystem::api();
        *isFloating = false;
        return true;
    },
    // create
    [] (const clap_plugin_t* p, const char* api, bool isFloating)
    {
        return onInstance (p, false, [=] (auto& self) { return self.createGui (api, isFloating); });
    },
    // destroy
    [] (const clap_plugin_t* p) { onInstance (p, [] (auto& self) { self.destroyGui(); }); },
    // set_scale
    [] (const clap_plugin_t* p, double scale) { return onEditor (p, [=] (auto& view) { return view.setScale (scale); }); },
    // get_size
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr && onEditor (p, [=] (auto& view) { return view.getSize (*width, *height); });
    },
    // can_resize
    [] (const clap_plugin_t* p) { return onEditor (p, [] (auto& view) { return view.canResize(); }); },
    // get_resize_hints
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    {
        return hints != nullptr && onEditor (p, [=] (auto& view) { return view.getResizeHints (*hints); });
    },
    // adjust_size
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr && onEditor (p, [=] (auto& view) { return view.adjustSize (*width, *height); });
    },
    // set_size
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height)
    {
        return onEditor (p, [=] (auto& view) { return view.setSize (width, height); });
    },
    // set_parent
    [] (const clap_plugin_t* p, const clap_window_t* window)
    {
        return window != nullptr && onEditor (p, [=] (auto& view) { return view.setParent (*window); });
    },
    // set_transient: floating windows are not offered
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    // suggest_title: only for floating windows
    [] (const clap_plugin_t*, const char*) {},
    // show
    [] (const clap_plugin_t* p) { return onEditor (p, [] (auto& view) { return view.show(); }); },
    // hide
    [] (const clap_plugin_t* p) { return onEditor (p, [] (auto& view) { return view.hide(); }); },
};
