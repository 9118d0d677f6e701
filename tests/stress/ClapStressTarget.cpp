/*
 * Drives one CLAP instance through its life cycle on behalf of the stress test. Construction
 * initialises the instance and lists its parameters, prepare activates it, and process starts
 * processing when needed, hands over the queued parameter events and copies audio in and out.
 * Going back runs in the opposite order: endOfBlocks stops processing, then release deactivates.
 * Calls that CLAP reserves for the audio thread are made inside an AudioThreadScope, the others
 * outside it.
 */
#include "ClapStressTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The list carries a pointer to its own queue, because the C callbacks get nothing but the list. A
// queue must therefore stay where it was built: a copy's list would still read the original.
ClapStressTarget::EventQueue::EventQueue()
{
    list.ctx = this;
    list.size = [] (const clap_input_events_t* l) { return static_cast<const EventQueue*> (l->ctx)->count; };
    list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        const auto& self = *static_cast<const EventQueue*> (l->ctx);
        return index < self.count ? &self.events[index].header : nullptr;
    };
}

ClapStressTarget::ClapStressTarget (const std::string& modulePath, const char* pluginId)
    : module (modulePath), instance (module, host, pluginId)
{
    // The order matters: the instance is asked to initialise only once the module is loaded and
    // the instance exists. After a failure here, initialised stays false, there are no parameters,
    // and prepare refuses.
    if (! module.isLoaded() || ! instance || ! instance->init (instance.get()))
        return;

    initialised = true;

    if (const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS))
    {
        for (uint32_t i = 0; i < params->count (instance.get()); ++i)
        {
            clap_param_info_t info {};

            // A parameter whose info cannot be read is left out, so an index into parameters is
            // not necessarily the plug-in's own index. Events therefore use the stored id.
            if (params->get_info (instance.get(), i, &info))
                parameters.push_back ({ info.id, info.min_value, info.max_value, (info.flags & CLAP_PARAM_IS_STEPPED) != 0 });
        }
    }
}

ClapStressTarget::~ClapStressTarget()
{
    // The editor is destroyed while the instance is still initialised, before it is deactivated.
    if (editorOpen)
        toggleEditor();

    release();
}

std::vector<StressLayout> ClapStressTarget::layouts() const
{
    // The ports are fixed: the main pair and the side-chain pair in, a pair out. A host
    // without a side-chain signal passes silence on that port.
    return { { 2, 2, 2 } };
}

bool ClapStressTarget::prepare (double sampleRate, int maxBlockSize, int capacity, const StressLayout& layout)
{
    // CLAP activates only an inactive instance, so preparing twice in a row has to pass through
    // release.
    release();

    if (! initialised || ! instance->activate (instance.get(), sampleRate, 1, (uint32_t) std::max (maxBlockSize, 1)))
        return false;

    active = true;
    current = layout;
    // The port buffers hold capacity samples, which is separate from the maxBlockSize announced to
    // the plug-in; process copies into them and must not be given more than capacity.
    inputPorts = std::make_unique<ClapAudioPorts> (std::vector<uint32_t> { 2, 2 }, (uint32_t) capacity);
    outputPorts = std::make_unique<ClapAudioPorts> (std::vector<uint32_t> { 2 }, (uint32_t) capacity);
    return true;
}

void ClapStressTarget::endOfBlocks()
{
    const ClapTestHost::AudioThreadScope audioThread;

    if (processing)
        instance->stop_processing (instance.get());

    processing = false;
}

void ClapStressTarget::release()
{
    // a run of blocks that did not end with endOfBlocks: stopped here, as its audio thread
    if (processing)
        endOfBlocks();

    // Deactivation is a main-thread call and comes after processing has stopped; the scope inside
    // endOfBlocks has ended by now.
    if (active)
        instance->deactivate (instance.get());

    active = false;
}

// Queues a change for the next process call. The normalised value is spread over the plug-in's own
// range: with -24 to 24, 0.75 becomes -24 + 0.75 * 48 = 12. Stepped parameters are rounded, so
// 0.26 of 0 to 10 gives 2.6 and then 3. Once 256 events wait, further changes are dropped.
void ClapStressTarget::setParameter (int index, float normalisedValue)
{
    if (queue.count >= queue.events.size())
        return;

    const auto& parameter = parameters[(size_t) index];
    auto value = parameter.min + (double) normalisedValue * (parameter.max - parameter.min);

    if (parameter.stepped)
        value = std::round (value);

    auto& event = queue.events[queue.count++];
    // Clearing the reused slot also leaves the event time at 0, so the change applies from the
    // first sample of the block.
    event = {};
    event.header.size = sizeof (event);
    event.header.type = CLAP_EVENT_PARAM_VALUE;
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.param_id = parameter.id;
    // In CLAP, -1 is the wildcard: the change is for the parameter as a whole, not for one note,
    // port, channel or key.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
}

bool ClapStressTarget::process (const float* const* inputs, float* const* outputs, int numSamples)
{
    const ClapTestHost::AudioThreadScope audioThread;

    // Processing starts with the first block after prepare or endOfBlocks, not in prepare, because
    // CLAP wants this call on the audio thread.
    if (! processing)
        processing = instance->start_processing (instance.get());

    // The flat channel list is split into two stereo ports: inputs 0 and 1 go to the main port, 2
    // and 3 to the side-chain port.
    for (size_t port = 0; port < 2; ++port)
        for (size_t channel = 0; channel < 2; ++channel)
            std::memcpy (inputPorts->channel (port, channel), inputs[port * 2 + channel], sizeof (float) * (size_t) numSamples);

    clap_process_t block {};
    block.steady_time = steadyTime;
    block.frames_count = (uint32_t) numSamples;
    block.audio_inputs = inputPorts->buffers();
    block.audio_outputs = outputPorts->buffers();
    block.audio_inputs_count = inputPorts->count();
    block.audio_outputs_count = outputPorts->count();
    block.in_events = queue.get();
    block.out_events = out.get();

    const auto status = instance->process (instance.get(), &block);
    // Emptied whatever the status, so each change is delivered once and the queue has room again.
    queue.count = 0;
    out.events.clear();
    steadyTime += numSamples;

    for (size_t channel = 0; channel < 2; ++channel)
        std::memcpy (outputs[channel], outputPorts->channel (0, channel), sizeof (float) * (size_t) numSamples);

    // Only an error counts as failure; a plug-in that asks to sleep or to play out its tail has
    // succeeded.
    return status != CLAP_PROCESS_ERROR;
}

void ClapStressTarget::reset()
{
    const ClapTestHost::AudioThreadScope audioThread;
    instance->reset (instance.get());
}

int ClapStressTarget::latency()
{
    // A CLAP host learns of a new latency when it restarts the instance; the value it then
    // reads is the one to check.
    const auto* extension = instance.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    // -1 sets a module without the latency extension apart from one that reports 0.
    return extension != nullptr ? (int) extension->get (instance.get()) : -1;
}

bool ClapStressTarget::toggleEditor()
{
    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);

    if (gui == nullptr)
        return false;

    if (editorOpen)
    {
        gui->hide (instance.get());
        gui->destroy (instance.get());
        editorOpen = false;
        host.fireTimers (instance.get());
        return true;
    }

    // embedded in a window of the host's, in the order of the gui extension
    if (editorParent == nullptr)
        editorParent = std::make_unique<X11TestWindow> (1280, 1000);

    // The parent window is made once and kept for later openings; false asks for an embedded
    // editor, not a floating one.
    if (! editorParent->isOpen() || ! gui->create (instance.get(), CLAP_WINDOW_API_X11, false))
        return false;

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = editorParent->handle();
    // Set before the parent is attached, so that if attaching or showing fails, the next toggle or
    // the destructor still destroys the editor just created.
    editorOpen = true;

    if (! gui->set_parent (instance.get(), &window) || ! gui->show (instance.get()))
        return false;

    host.fireTimers (instance.get());
    return true;
}

void ClapStressTarget::idle()
{
    // the module delivers its framework's messages from the host's timers
    host.fireTimers (instance.get());
}

std::vector<uint8_t> ClapStressTarget::saveState()
{
    ClapMemoryStreams streams (4096);
    const auto* state = instance.extension<clap_plugin_state_t> (CLAP_EXT_STATE);

    // An empty result stands for both a missing state extension and a failed save.
    if (state == nullptr || ! state->save (instance.get(), streams.output()))
        return {};

    return streams.data;
}

bool ClapStressTarget::loadState (const std::vector<uint8_t>& data)
{
    ClapMemoryStreams streams (4096);
    streams.data = data;
    const auto* state = instance.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    return state != nullptr && state->load (instance.get(), streams.input());
}
