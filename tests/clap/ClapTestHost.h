#pragma once

#include "clap/entry.h"
#include "clap/ext/audio-ports.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/thread-check.h"
#include "clap/ext/timer-support.h"
#include "clap/plugin-factory.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

/** A CLAP module opened through its exported clap_entry; deinit and close on destruction. */
class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    bool isLoaded() const noexcept { return entry != nullptr; }
    const std::string& getError() const noexcept { return error; }
    const clap_plugin_entry_t* getEntry() const noexcept { return entry; }
    const clap_plugin_factory_t* getFactory() const;

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    std::string error;
};

/** A minimal CLAP host: the host structure with thread-check, latency, params, state,
    timer-support and gui, counting what the plug-in asks of it. The thread that builds it is
    the main thread; a thread marked with AudioThreadScope is the audio thread. */
class ClapTestHost
{
public:
    ClapTestHost();

    const clap_host_t* get() const noexcept { return &host; }

    struct AudioThreadScope
    {
        AudioThreadScope();
        ~AudioThreadScope();
    };

    /** Calls the plug-in's on_timer for every timer it registered. */
    void fireTimers (const clap_plugin_t* plugin) const;

    /** Serves the registered timers at their periods for a while, as a host's main loop does. */
    void runTimers (const clap_plugin_t* plugin, std::chrono::milliseconds duration) const;

    /** Serves the timers in rounds of 20 ms until the condition holds, or for the limit (a
        loaded machine runs the editor's timers and drawing late); false when it ran out. */
    bool runTimersUntil (const clap_plugin_t* plugin, const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = std::chrono::seconds (30)) const;

    /** Whether the host offers timer-support; the plug-in asks in its init. */
    bool offersTimerSupport = true;

    /** Called between rounds of runTimers, where a host's main loop handles its other
        events (on Windows, the window messages of the main thread). */
    std::function<void()> onIdle;

    std::atomic<int> restartRequests { 0 };
    std::atomic<int> processRequests { 0 };
    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> latencyChanges { 0 };
    std::atomic<int> flushRequests { 0 };
    std::atomic<int> rescans { 0 };
    std::atomic<uint32_t> rescanFlags { 0 }; // of the last rescan
    std::atomic<int> dirtyMarks { 0 };
    std::atomic<int> wrongThreadCalls { 0 };
    std::vector<clap_id> timers;
    std::map<clap_id, uint32_t> timerPeriods; // in milliseconds

    std::atomic<int> resizeRequests { 0 };
    std::atomic<int> resizeHintChanges { 0 };
    std::atomic<int> showRequests { 0 };
    std::atomic<int> hideRequests { 0 };
    std::atomic<int> closedCalls { 0 };

    /** Called on each request_flush, on the thread that asks. */
    std::function<void()> onFlushRequest;

    /** Answers request_resize; without one every request is refused. */
    std::function<bool (uint32_t width, uint32_t height)> onResizeRequest;

private:
    static ClapTestHost& from (const clap_host_t* host);
    bool isMainThread() const;

    clap_host_t host {};
    std::thread::id mainThread;
    clap_host_latency_t latency {};
    clap_host_params_t params {};
    clap_host_state_t state {};
    clap_host_thread_check_t threadCheck {};
    clap_host_timer_support_t timerSupport {};
    clap_host_gui_t gui {};
    clap_id nextTimerId = 100;
};

/** Input events for one process call or flush. */
class ClapInputEvents
{
public:
    ClapInputEvents();

    void addParameterValue (clap_id id, double value, uint32_t time = 0);
    void addRaw (const clap_event_header_t& header);
    void clear() { events.clear(); }

    const clap_input_events_t* get() const noexcept { return &list; }

private:
    std::vector<std::vector<uint8_t>> events;
    clap_input_events_t list {};
};

/** Output events collected from the plug-in. */
class ClapOutputEvents
{
public:
    struct Event
    {
        uint16_t type;
        clap_id id;
        double value;
    };

    ClapOutputEvents();

    const clap_output_events_t* get() const noexcept { return &list; }

    std::vector<Event> events;

private:
    clap_output_events_t list {};
};

/** State streams over a byte vector that move at most chunkSize bytes per call, so that the
    plug-in must read and write in a loop. */
class ClapMemoryStreams
{
public:
    explicit ClapMemoryStreams (size_t chunkSize);

    const clap_ostream_t* output() noexcept { return &ostream; }
    const clap_istream_t* input() noexcept;

    std::vector<uint8_t> data;

private:
    size_t chunkSize;
    size_t readPosition = 0;
    clap_ostream_t ostream {};
    clap_istream_t istream {};
};

/** One plug-in instance of a module, destroyed with this object. */
class ClapInstance
{
public:
    ClapInstance (const ClapModule& module, const ClapTestHost& host, const char* pluginId);
    ~ClapInstance();

    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    const clap_plugin_t* get() const noexcept { return plugin; }
    const clap_plugin_t* operator->() const noexcept { return plugin; }
    explicit operator bool() const noexcept { return plugin != nullptr; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

private:
    const clap_plugin_t* plugin = nullptr;
};

/** Planar audio for the ports of one direction, with the CLAP buffer descriptions. */
class ClapAudioPorts
{
public:
    ClapAudioPorts (const std::vector<uint32_t>& channelsPerPort, uint32_t frames);

    float* channel (size_t port, size_t channel) { return samples[port][channel].data(); }
    clap_audio_buffer_t* buffers() noexcept { return descriptions.data(); }
    uint32_t count() const noexcept { return (uint32_t) descriptions.size(); }

private:
    std::vector<std::vector<std::vector<float>>> samples;
    std::vector<std::vector<float*>> pointers;
    std::vector<clap_audio_buffer_t> descriptions;
};

/** Runs one block through a plug-in on this thread, marked as the audio thread. */
clap_process_status processClapBlock (const clap_plugin_t* plugin, ClapAudioPorts& inputs, ClapAudioPorts& outputs,
                                      uint32_t frames, const ClapInputEvents& in, ClapOutputEvents& out,
                                      const clap_event_transport_t* transport = nullptr, int64_t steadyTime = -1);

/** A playing 4/4 transport at a tempo and a time in seconds, with both timelines. */
clap_event_transport_t clapPlayingTransport (double tempo, double seconds);
