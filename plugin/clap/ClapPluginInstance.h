#pragma once

#include "plugin/clap/ClapEditorView.h"
#include "plugin/clap/ClapParameterOutbox.h"
#include "plugin/clap/ClapParameters.h"
#include "plugin/clap/ClapPlayHead.h"

#include "clap/ext/audio-ports.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/timer-support.h"
#include "clap/plugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** One CLAP plug-in instance around a framework processor.

    The processor is created in init and destroyed in destroy, both on the host's main
    thread; everything in between only uses the framework's processor interface.

    Parameter events that arrive inside a block are applied at the start of that block, in
    their order, before the block is processed: the processor re-reads its parameters once
    per block and smooths the ones that need it over 10 ms, so splitting blocks at event
    times would gain nothing audible, would make the per-block work depend on the host's
    event timing, and would differ from what the processor does under its other formats.
*/
class ClapPluginInstance
{
public:
    using ProcessorFactory = std::function<juce::AudioProcessor*()>;

    /** Whether the processor takes this state as a whole. A load it would ignore, or apply
        only in part, is refused before the processor sees it. */
    using StateCheck = std::function<bool (juce::AudioProcessor&, const void* data, int size)>;

    ClapPluginInstance (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor, ProcessorFactory factory,
                        StateCheck stateCheck = {});
    ~ClapPluginInstance();

    /** The CLAP object handed to the host; its plugin_data points back here. */
    const clap_plugin_t* getClapPlugin() const noexcept { return &plugin; }

private:
    static ClapPluginInstance* from (const clap_plugin_t* plugin) noexcept;

    // The C callbacks that the host calls, forwarded to the instance behind the plug-in
    // pointer: a pointer that is none of ours (or an instance without parameters or an open
    // editor) answers with the fallback, false, or nothing.
    template <typename Result, typename Call>
    static Result onInstance (const clap_plugin_t* plugin, Result fallback, Call&& call);
    template <typename Call>
    static void onInstance (const clap_plugin_t* plugin, Call&& call);
    template <typename Call>
    static bool onParameters (const clap_plugin_t* plugin, Call&& call);
    template <typename Call>
    static bool onEditor (const clap_plugin_t* plugin, Call&& call);

    // clap_plugin
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t& process) noexcept;
    const void* getExtension (const char* id) const;
    void onMainThread();

    // clap.audio-ports
    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;

    // clap.params
    void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    // clap.state
    bool saveState (const clap_ostream_t* stream);
    bool loadState (const clap_istream_t* stream);

    // clap.latency
    uint32_t latency() const;

    // clap.gui: an editor embedded in the host's window (X11 on Linux, win32 on Windows)
    bool isGuiApiSupported (const char* api, bool isFloating) const;
    bool createGui (const char* api, bool isFloating);
    void destroyGui();
    void dispatchMessages();

    void applyInputEvents (const clap_input_events_t* in) noexcept;
    void processChunk (const clap_process_t& process, uint32_t offset, uint32_t frames, bool silent) noexcept;
    void checkLatency() noexcept;
    void mapPorts();
    void checkTexts();

    static const clap_plugin_audio_ports_t audioPortsExtension;
    static const clap_plugin_params_t paramsExtension;
    static const clap_plugin_state_t stateExtension;
    static const clap_plugin_latency_t latencyExtension;
    static const clap_plugin_timer_support_t timerExtension;
    static const clap_plugin_gui_t guiExtension;

    const clap_host_t* host;
    clap_plugin_t plugin {};
    ProcessorFactory createProcessor;
    StateCheck acceptsState;

    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    clap_id messageTimer = CLAP_INVALID_ID;

    // While the editor is open its events and timers run at this faster timer's pace.
    const clap_host_gui_t* hostGui = nullptr;
    clap_id editorTimer = CLAP_INVALID_ID;

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameters> parameters;
    std::unique_ptr<ClapParameterOutbox> outbox;
    std::unique_ptr<ClapEditorView> editorView; // goes before the processor
    ClapPlayHead playHead;

    // CLAP ports are the processor's buses that carry channels, in bus order.
    struct Port
    {
        int bus = 0;
        int channels = 0;
        int firstChannel = 0; // in the processor's block buffer
    };

    static constexpr int maximumPorts = 8;
    std::array<Port, maximumPorts> inputPorts {};
    std::array<Port, maximumPorts> outputPorts {};
    int numInputPorts = 0;
    int numOutputPorts = 0;

    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    double sampleRate = 44100.0;
    uint32_t maxFrames = 0;

    std::atomic<bool> active { false };
    std::atomic<bool> processing { false };

    // A CLAP state load also keeps out of the whole of every block, its parameter events
    // included, so that the host sees the load's changes outside every block that sounded:
    // the load raises the flag and waits for the block in flight, and blocks that start
    // meanwhile give silence.
    std::atomic<bool> loadingState { false };
    std::atomic<int> blocksInFlight { 0 };

    // The latency the host was told at activation; a change while active asks for a restart.
    std::atomic<int> latencyAtActivation { 0 };
    std::atomic<bool> restartRequested { false };

    // A switch or choice that changes can change how other parameters read ("LFO Rate"
    // follows "LFO Sync"): the main thread compares them with these values and asks the
    // host to render the texts again. The audio thread only asks for a main-thread call.
    std::vector<float> steppedValues;
    std::atomic<bool> textCheckRequested { false };

    JUCE_DECLARE_NON_COPYABLE (ClapPluginInstance)
};
