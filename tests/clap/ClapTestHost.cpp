/*
 * Plays the host's part of the CLAP interface, so that tests can load a module, create a plug-in
 * and drive it. An instance comes from the module's factory and gets the host structure; events,
 * state and audio reach it through wrappers around CLAP's C structures. Host, event lists and
 * streams hold a pointer back to their own object, which the callbacks use to find counters and
 * data, so these objects must stay at one address while in use. Host and module must outlive the
 * instance. A thread-local flag tells audio work from main-thread work, even on a single thread.
 */
#include "ClapTestHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX // std::min and std::max, not the system's macros
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace
{
// Set for the life of an AudioThreadScope. Being thread-local, it marks only the thread that
// opened the scope.
thread_local bool onAudioThread = false;

#ifdef _WIN32
// CLAP paths are UTF-8; Windows opens files by their UTF-16 names.
void* openLibrary (const std::string& path, std::string& error)
{
    // The first call only asks for the length. The -1 makes it count the terminating null too, so
    // "a.clap" needs 7 units; the second call fills them.
    std::wstring widePath ((size_t) MultiByteToWideChar (CP_UTF8, 0, path.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, path.c_str(), -1, widePath.data(), (int) widePath.size());

    auto* library = LoadLibraryW (widePath.c_str());

    if (library == nullptr)
        error = "LoadLibrary failed with error " + std::to_string (GetLastError());

    return library;
}

void* findSymbol (void* library, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
}

void closeLibrary (void* library)
{
    FreeLibrary (static_cast<HMODULE> (library));
}
#else
void* openLibrary (const std::string& path, std::string& error)
{
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. RTLD_LOCAL
    // keeps the module's symbols from serving libraries loaded later.
    auto* library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        error = dlerror();

    return library;
}

void* findSymbol (void* library, const char* name)
{
    return dlsym (library, name);
}

void closeLibrary (void* library)
{
    dlclose (library);
}
#endif
} // namespace

//==============================================================================
ClapModule::ClapModule (const std::string& path)
{
    // Nothing is thrown on failure: entry stays null, which isLoaded reports, and error says which
    // step failed.
    handle = openLibrary (path, error);

    if (handle == nullptr)
        return;

    const auto* candidate = static_cast<const clap_plugin_entry_t*> (findSymbol (handle, "clap_entry"));

    // entry is set only after init has succeeded, so the destructor calls deinit for just those
    // modules. After a failure here handle stays set, and the library is still closed.
    if (candidate == nullptr)
        error = "no clap_entry";
    else if (! clap_version_is_compatible (candidate->clap_version))
        error = "incompatible CLAP version";
    else if (! candidate->init (path.c_str()))
        error = "clap_entry.init failed";
    else
        entry = candidate;
}

// deinit is code inside the library, so it has to run before the library is closed.
ClapModule::~ClapModule()
{
    if (entry != nullptr)
        entry->deinit();

    if (handle != nullptr)
        closeLibrary (handle);
}

const clap_plugin_factory_t* ClapModule::getFactory() const
{
    return entry != nullptr ? static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID))
                            : nullptr;
}

//==============================================================================
ClapTestHost::AudioThreadScope::AudioThreadScope() { onAudioThread = true; }
// Clears the flag and does not restore an earlier value, so scopes must not be nested on one
// thread: the end of the inner one would unmark the outer.
ClapTestHost::AudioThreadScope::~AudioThreadScope() { onAudioThread = false; }

// Build the host on the thread that is to count as the main thread; its id is taken here and does
// not change.
ClapTestHost::ClapTestHost() : mainThread (std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Plinth test host";
    host.vendor = "Brightmoss";
    host.url = "";
    host.version = "1.0";

    // The lambdas capture nothing, as CLAP wants plain function pointers, and reach the host
    // through host_data. The extensions handed out are members of the host and live as long as it
    // does.
    host.get_extension = [] (const clap_host_t* h, const char* id) -> const void*
    {
        auto& self = from (h);

        if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
            return &self.latency;
        if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
            return &self.params;
        if (std::strcmp (id, CLAP_EXT_STATE) == 0)
            return &self.state;
        if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)
            return &self.threadCheck;
        // Read at each query, so a test must set offersTimerSupport before the plug-in asks.
        if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
            return self.offersTimerSupport ? &self.timerSupport : nullptr;
        if (std::strcmp (id, CLAP_EXT_GUI) == 0)
            return &self.gui;

        return nullptr;
    };

    host.request_restart = [] (const clap_host_t* h) { ++from (h).restartRequests; };
    host.request_process = [] (const clap_host_t* h) { ++from (h).processRequests; };
    host.request_callback = [] (const clap_host_t* h) { ++from (h).callbackRequests; };

    // A call from the wrong thread is still counted as a change and also adds to wrongThreadCalls,
    // which a test can check afterwards.
    latency.changed = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        ++self.latencyChanges;

        if (! self.isMainThread())
            ++self.wrongThreadCalls;
    };

    params.rescan = [] (const clap_host_t* h, clap_param_rescan_flags flags)
    {
        auto& self = from (h);
        ++self.rescans;
        self.rescanFlags = flags;

        if (! self.isMainThread())
            ++self.wrongThreadCalls;
    };
    params.clear = [] (const clap_host_t*, clap_id, clap_param_clear_flags) {};
    // The handler runs inside the plug-in's own call, so whatever it does happens before
    // request_flush returns.
    params.request_flush = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        ++self.flushRequests;

        if (self.onFlushRequest)
            self.onFlushRequest();
    };

    state.mark_dirty = [] (const clap_host_t* h) { ++from (h).dirtyMarks; };

    threadCheck.is_main_thread = [] (const clap_host_t* h) { return from (h).isMainThread(); };
    threadCheck.is_audio_thread = [] (const clap_host_t*) { return onAudioThread; };

    // Ids run 100, 101 and so on and are not reused after a timer is removed. The id goes into
    // both timers and timerPeriods, since fireTimers reads the first and runTimers the second.
    timerSupport.register_timer = [] (const clap_host_t* h, uint32_t periodMs, clap_id* id)
    {
        auto& self = from (h);

        if (! self.isMainThread())
            ++self.wrongThreadCalls;

        *id = self.nextTimerId++;
        self.timers.push_back (*id);
        self.timerPeriods[*id] = periodMs;
        return true;
    };

    // An unknown or already removed id gives false and leaves both containers as they were.
    timerSupport.unregister_timer = [] (const clap_host_t* h, clap_id id)
    {
        auto& self = from (h);

        if (! self.isMainThread())
            ++self.wrongThreadCalls;

        const auto it = std::find (self.timers.begin(), self.timers.end(), id);

        if (it == self.timers.end())
            return false;

        self.timers.erase (it);
        self.timerPeriods.erase (id);
        return true;
    };

    gui.resize_hints_changed = [] (const clap_host_t* h) { ++from (h).resizeHintChanges; };
    // The request is counted before it is answered, so refused ones count too.
    gui.request_resize = [] (const clap_host_t* h, uint32_t width, uint32_t height)
    {
        auto& self = from (h);
        ++self.resizeRequests;
        return self.onResizeRequest != nullptr && self.onResizeRequest (width, height);
    };
    // Showing and hiding are counted but refused.
    gui.request_show = [] (const clap_host_t* h) { ++from (h).showRequests; return false; };
    gui.request_hide = [] (const clap_host_t* h) { ++from (h).hideRequests; return false; };
    gui.closed = [] (const clap_host_t* h, bool) { ++from (h).closedCalls; };
}

ClapTestHost& ClapTestHost::from (const clap_host_t* h)
{
    return *static_cast<ClapTestHost*> (h->host_data);
}

// Inside an AudioThreadScope even the thread that built the host is not the main thread. A latency
// change reported during processClapBlock therefore counts as a wrong-thread call.
bool ClapTestHost::isMainThread() const
{
    return std::this_thread::get_id() == mainThread && ! onAudioThread;
}

// Calls each timer once, at once, whatever its period. The loop runs over a copy because on_timer
// may register or unregister timers, which would invalidate iterators into the vector.
void ClapTestHost::fireTimers (const clap_plugin_t* plugin) const
{
    const auto* timerSupportOfPlugin = static_cast<const clap_plugin_timer_support_t*> (
        plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));

    if (timerSupportOfPlugin != nullptr)
        for (auto id : std::vector<clap_id> (timers))
            timerSupportOfPlugin->on_timer (plugin, id);
}

void ClapTestHost::runTimers (const clap_plugin_t* plugin, std::chrono::milliseconds duration) const
{
    using Clock = std::chrono::steady_clock;
    const auto* timerSupportOfPlugin = static_cast<const clap_plugin_timer_support_t*> (
        plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));

    if (timerSupportOfPlugin == nullptr)
        return;

    const auto end = Clock::now() + duration;
    // When each timer is next due. The map is local to this call, so no waiting time carries over
    // from an earlier one.
    std::map<clap_id, Clock::time_point> due;

    while (Clock::now() < end)
    {
        // the plug-in may register or unregister timers from inside on_timer
        for (auto [id, period] : std::map<clap_id, uint32_t> (timerPeriods))
        {
            // A timer seen for the first time is due at once; for a known one try_emplace keeps
            // the stored time.
            auto& next = due.try_emplace (id, Clock::now()).first->second;

            // The loop's copy may still list a timer that an earlier callback of this round
            // removed, so the live map is asked again.
            if (Clock::now() >= next && timerPeriods.count (id) != 0)
            {
                timerSupportOfPlugin->on_timer (plugin, id);
                // Counted from the end of the callback, so a late timer runs once and does not
                // catch up on missed ticks. A period of 0 is treated as 1 ms.
                next = Clock::now() + std::chrono::milliseconds (std::max<uint32_t> (period, 1));
            }
        }

        if (onIdle)
            onIdle();

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

bool ClapTestHost::runTimersUntil (const clap_plugin_t* plugin, const std::function<bool()>& condition,
                                   std::chrono::milliseconds limit) const
{
    const auto end = std::chrono::steady_clock::now() + limit;

    // The condition is tested before the time, so one that already holds returns true without
    // serving a timer, and one met in the last round still counts even if the limit has passed by
    // then.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        runTimers (plugin, std::chrono::milliseconds (20));
    }

    return true;
}

//==============================================================================
ClapInputEvents::ClapInputEvents()
{
    list.ctx = this;
    list.size = [] (const clap_input_events_t* l) -> uint32_t
    {
        return (uint32_t) static_cast<const ClapInputEvents*> (l->ctx)->events.size();
    };
    list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        const auto& events = static_cast<const ClapInputEvents*> (l->ctx)->events;
        // An index past the end gives null.
        return index < events.size() ? reinterpret_cast<const clap_event_header_t*> (events[index].data()) : nullptr;
    };
}

// Events keep the order in which they are added and are not sorted. CLAP wants them in order of
// time, so add them that way.
void ClapInputEvents::addParameterValue (clap_id id, double value, uint32_t time)
{
    clap_event_param_value_t event {};
    event.header.size = sizeof (event);
    event.header.time = time;
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = CLAP_EVENT_PARAM_VALUE;
    event.param_id = id;
    // -1 is CLAP's wildcard: the value applies to the parameter as a whole, not to one note, port,
    // channel or key.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    addRaw (event.header);
}

// Copies header.size bytes starting at the header, so the header must be the first part of a
// complete event of that size. The caller's event may go away afterwards.
void ClapInputEvents::addRaw (const clap_event_header_t& header)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (&header);
    events.emplace_back (bytes, bytes + header.size);
}

//==============================================================================
ClapOutputEvents::ClapOutputEvents()
{
    // room up front, so that collecting an event inside process allocates nothing
    events.reserve (4096);

    list.ctx = this;
    list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* header)
    {
        auto& self = *static_cast<ClapOutputEvents*> (l->ctx);

        // Events outside the core space are refused and not recorded.
        if (header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            return false;

        // The type must be known before the cast, because only then is it certain which structure
        // follows the header.
        if (header->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* event = reinterpret_cast<const clap_event_param_value_t*> (header);
            self.events.push_back ({ header->type, event->param_id, event->value });
        }
        else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            const auto* event = reinterpret_cast<const clap_event_param_gesture_t*> (header);
            self.events.push_back ({ header->type, event->param_id, 0.0 });
        }
        else
        {
            // Other core events are kept by type alone, so a test can still see that they were
            // sent.
            self.events.push_back ({ header->type, CLAP_INVALID_ID, 0.0 });
        }

        return true;
    };
}

//==============================================================================
ClapMemoryStreams::ClapMemoryStreams (size_t chunk) : chunkSize (chunk)
{
    ostream.ctx = this;
    // Takes at most chunkSize bytes and returns how many. With a chunk of 4, a write of 10 bytes
    // needs three calls, taking 4, 4 and 2. Bytes are appended, so a second save follows the first
    // unless data is cleared.
    ostream.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<ClapMemoryStreams*> (s->ctx);
        const auto count = std::min<uint64_t> (size, self.chunkSize);
        const auto* bytes = static_cast<const uint8_t*> (buffer);
        self.data.insert (self.data.end(), bytes, bytes + count);
        return (int64_t) count;
    };

    istream.ctx = this;
    istream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<ClapMemoryStreams*> (s->ctx);
        // The remaining data is the third bound. 10 bytes read in chunks of 4 come as 4, 4, 2 and
        // then 0, which is CLAP's end of stream. data must not be shortened between reads, or the
        // subtraction would wrap around.
        const auto count = std::min<uint64_t> ({ size, self.chunkSize, self.data.size() - self.readPosition });
        std::memcpy (buffer, self.data.data() + self.readPosition, count);
        self.readPosition += count;
        return (int64_t) count;
    };
}

// Goes back to the start, so each call lets the same data be loaded again from the beginning.
const clap_istream_t* ClapMemoryStreams::input() noexcept
{
    readPosition = 0;
    return &istream;
}

//==============================================================================
ClapInstance::ClapInstance (const ClapModule& module, const ClapTestHost& host, const char* pluginId)
{
    // plugin stays null if the module did not load or has no such factory, and is null if the
    // factory refuses the id. Test the instance as a bool before using it.
    if (const auto* factory = module.getFactory())
        plugin = factory->create_plugin (factory, host.get(), pluginId);
}

ClapInstance::~ClapInstance()
{
    if (plugin != nullptr)
        plugin->destroy (plugin);
}

//==============================================================================
ClapAudioPorts::ClapAudioPorts (const std::vector<uint32_t>& channelsPerPort, uint32_t frames)
{
    // Samples, then pointers, then descriptions: each stage stores addresses from the one before,
    // so no channel may be resized later. {2, 1} with 64 frames gives two ports and three channels
    // of 64 zeros.
    for (auto channels : channelsPerPort)
        samples.emplace_back (channels, std::vector<float> (frames, 0.0f));

    for (auto& port : samples)
    {
        pointers.emplace_back();

        for (auto& channel : port)
            pointers.back().push_back (channel.data());
    }

    // The null is the 64-bit data, so only float buffers are offered. The zeros are the latency
    // and the constant mask, which marks no channel as constant.
    for (auto& port : pointers)
        descriptions.push_back ({ port.data(), nullptr, (uint32_t) port.size(), 0, 0 });
}

//==============================================================================
clap_process_status processClapBlock (const clap_plugin_t* plugin, ClapAudioPorts& inputs, ClapAudioPorts& outputs,
                                      uint32_t frames, const ClapInputEvents& in, ClapOutputEvents& out,
                                      const clap_event_transport_t* transport, int64_t steadyTime)
{
    // Lasts until process has returned, so thread checks the plug-in makes during the block see
    // the audio thread.
    const ClapTestHost::AudioThreadScope audioThread;

    clap_process_t process {};
    process.steady_time = steadyTime;
    // Must not exceed the frame count both port objects were built with, as their buffers hold no
    // more.
    process.frames_count = frames;
    process.transport = transport;
    process.audio_inputs = inputs.buffers();
    process.audio_outputs = outputs.buffers();
    process.audio_inputs_count = inputs.count();
    process.audio_outputs_count = outputs.count();
    process.in_events = in.get();
    process.out_events = out.get();
    return plugin->process (plugin, &process);
}

clap_event_transport_t clapPlayingTransport (double tempo, double seconds)
{
    clap_event_transport_t transport {};
    transport.header.size = sizeof (transport);
    transport.header.type = CLAP_EVENT_TRANSPORT;
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_BEATS_TIMELINE
                      | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = tempo;
    transport.song_pos_seconds = (clap_sectime) std::llround (seconds * (double) CLAP_SECTIME_FACTOR);
    // Keeps the two timelines in step: 2 s at 120 bpm gives 2 * 120 / 60 = 4 beats. Bar and loop
    // fields stay zero.
    transport.song_pos_beats = (clap_beattime) std::llround (seconds * tempo / 60.0 * (double) CLAP_BEATTIME_FACTOR);
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    return transport;
}
