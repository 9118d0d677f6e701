// Runs the processor the way a host, its automation, its session code and the editor run it
// at once, for a race detector to watch: one thread processes audio, one automates every
// parameter, one saves and loads host state (a host calls the state functions on a thread
// of its choosing), news threads ask a loopback server (and some are destroyed, as a host
// closes, while they still wait for it), and the message thread dispatches, saves and
// loads preset files and clipboard text as the editor does, reads the news items, asks the
// image store for threaded re-renders and, with --editor (it needs a display), opens and
// closes the editor in a window. A second processor runs through the CLAP client layer
// meanwhile: an audio thread processes it with automation among its events while the
// message thread, which is the CLAP host's main thread, saves and loads its state through
// clap.state, as CLAP has hosts do, and loads preset files and clipboard text into it.
//
//   PlinthVantaRaceStress [--seconds=N] [--editor]     (default 8 s, no editor)

#include "plugin/PlinthVantaProcessor.h"
#include "plugin/clap/ClapJuceRuntime.h"
#include "plugin/clap/ClapPluginInstance.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "tests/clap/SilentClapHost.h"
#include "tests/editor/PlinthVantaPluginWindowTestAccess.h"
#include "tests/support/HangReporter.h"
#include "tests/support/IsolatedTestRun.h"
#include "tests/unit/LocalHttpServer.h"
#include "trellis/audio/PluginNotifications.h"
#include "trellis/gui/SharedData.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

extern "C" void plinthIgnoreXErrors();

namespace
{
const juce::String newsAnswer { "<BRIGHTMOSS_NEWS_V1 version=\"1.3.0\" nid=\"update-notify-130\"/>" };

juce::AudioProcessor::BusesLayout stereoWithSideChain()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    return layout;
}

struct Counts
{
    std::atomic<long long> blocks { 0 }, parameterChanges { 0 }, stateRoundTrips { 0 }, presetRoundTrips { 0 }, newsChecks { 0 },
        itemReads { 0 }, reRenders { 0 }, editorOpenings { 0 }, windowReRenders { 0 }, clapBlocks { 0 }, clapStateRoundTrips { 0 };
};

/** The editor in a window of its own while it is open; the message thread only. */
class EditorWindow
{
public:
    void toggle (PlinthVantaProcessor& processor, Counts& counts)
    {
        if (editor != nullptr)
        {
            window->clearContentComponent();
            editor.reset();
            window.reset();
            return;
        }

        editor.reset (processor.createEditorIfNeeded());

        if (editor == nullptr)
            return;

        window = std::make_unique<juce::DocumentWindow> ("race check", juce::Colours::black, 0);
        window->setContentNonOwned (editor.get(), true);
        window->setVisible (true);
        ++counts.editorOpenings;
    }

    /** What the options menu's brightness steps do: the window's own re-render, whose
        completion comes from the store's thread, while the others run. One at a time. */
    void adjustImages (int round, Counts& counts)
    {
        auto* shell = dynamic_cast<PlinthVantaEditor*> (editor.get());
        auto* content = shell != nullptr ? shell->getWindow() : nullptr;

        if (content == nullptr || partsOf (*content).loadingOverlay().isVisible())
            return;

        if (round % 3 == 0)
            content->resetBrightnessContrast();
        else
            content->setBrightnessFromMenu (round % 2 == 0 ? 0.1f : -0.1f);

        ++counts.windowReRenders;
    }

    void close()
    {
        if (window != nullptr)
            window->clearContentComponent();

        editor.reset();
        window.reset();
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

void processAudio (PlinthVantaProcessor& processor, const std::atomic<bool>& stop, Counts& counts)
{
    constexpr int blockSize = 256;
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    std::minstd_rand random (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    while (! stop.load())
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, noise (random));

        {
            // as the framework's VST3 and VST2 clients call it: under the callback lock,
            // and silent while a state load has processing suspended
            const juce::ScopedLock sl (processor.getCallbackLock());

            if (processor.isSuspended())
                buffer.clear();
            else
                processor.processBlock (buffer, midi);
        }

        ++counts.blocks;
    }
}

void automateParameters (PlinthVantaProcessor& processor, const std::atomic<bool>& stop, Counts& counts)
{
    std::minstd_rand random (2);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto& parameters = processor.getParameters();

    while (! stop.load())
    {
        for (auto* parameter : parameters)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (unit (random));
            parameter->endChangeGesture();
            ++counts.parameterChanges;
        }

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

/** The host's session code, on a thread of its own. */
void exchangeState (PlinthVantaProcessor& processor, const std::atomic<bool>& stop, Counts& counts)
{
    while (! stop.load())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        ++counts.stateRoundTrips;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

/** The editor's preset and clipboard actions: the message thread. */
void usePresetAndClipboard (PlinthVantaProcessor& processor, const juce::File& presetFile, Counts& counts)
{
    if (processor.savePresetFile (presetFile).isEmpty())
        processor.loadPresetFile (presetFile);

    // what copy and paste do, without a display's clipboard
    if (const auto element = processor.createStateXml())
        processor.applyClipboardText (element->toString());

    ++counts.presetRoundTrips;
}

void checkNews (const std::atomic<bool>& stop, Counts& counts)
{
    for (int round = 0; ! stop.load(); ++round)
    {
        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        news.checkForNotifications();

        // the editor reads while the download runs; every other object is destroyed while it
        // still may, as a host closes, which cancels the download from this thread
        for (int reads = 0; news.isThreadRunning() && ! stop.load() && (round % 2 == 0 || reads < round % 7); ++reads)
        {
            news.getNotificationItems();
            news.hasNewNotification();
            news.clearNewNotificationFlag();
            ++counts.itemReads;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        ++counts.newsChecks;
    }
}

/** A processor behind the CLAP client layer, as a CLAP host holds it: created, activated,
    processed and destroyed through the plug-in's clap_plugin_t. The host's main thread is
    the thread that constructs this. */
class ClapHostedProcessor
{
public:
    static constexpr uint32_t blockSize = 256;

    ClapHostedProcessor()
    {
        host = silentClapHost ("race check");

        if (! ClapJuceRuntime::acquire())
            return;

        instance = std::make_unique<ClapPluginInstance> (&host, &descriptor, [this]
        {
            product = new PlinthVantaProcessor();
            return product;
        });
        plugin = instance->getClapPlugin();

        if (! plugin->init (plugin) || ! plugin->activate (plugin, 48000.0, 1, blockSize) || ! plugin->start_processing (plugin))
            plugin = nullptr;

        state = plugin != nullptr ? static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE)) : nullptr;
        params = plugin != nullptr ? static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS)) : nullptr;
    }

    ~ClapHostedProcessor()
    {
        if (plugin != nullptr)
        {
            plugin->stop_processing (plugin);
            plugin->deactivate (plugin);
        }

        instance.reset();
        ClapJuceRuntime::release();
    }

    bool isReady() const { return plugin != nullptr && product != nullptr && state != nullptr && params != nullptr && params->count (plugin) > 0; }

    /** The host's audio thread: noise in, and on every block one parameter's new value
        among the input events. */
    void processAudio (const std::atomic<bool>& stop, Counts& counts)
    {
        std::minstd_rand random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::array<std::array<float, blockSize>, 4> inputs {};
        std::array<std::array<float, blockSize>, 2> outputs {};
        float* mainIn[] = { inputs[0].data(), inputs[1].data() };
        float* sideIn[] = { inputs[2].data(), inputs[3].data() };
        float* mainOut[] = { outputs[0].data(), outputs[1].data() };

        clap_audio_buffer_t inBuffers[2] {};
        inBuffers[0].data32 = mainIn;
        inBuffers[0].channel_count = 2;
        inBuffers[1].data32 = sideIn;
        inBuffers[1].channel_count = 2;
        clap_audio_buffer_t outBuffer {};
        outBuffer.data32 = mainOut;
        outBuffer.channel_count = 2;

        clap_event_param_value_t event {};
        event.header.size = sizeof (event);
        event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        event.header.type = CLAP_EVENT_PARAM_VALUE;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;

        const clap_input_events_t in { &event, [] (const clap_input_events_t*) -> uint32_t { return 1; },
                                       [] (const clap_input_events_t* list, uint32_t) -> const clap_event_header_t*
                                       { return &static_cast<const clap_event_param_value_t*> (list->ctx)->header; } };
        const clap_output_events_t out { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };

        const auto numParameters = params->count (plugin);
        std::vector<clap_param_info_t> infos (numParameters);

        for (uint32_t i = 0; i < numParameters; ++i)
            params->get_info (plugin, i, &infos[i]);

        clap_process_t process {};
        process.steady_time = -1;
        process.frames_count = blockSize;
        process.audio_inputs = inBuffers;
        process.audio_inputs_count = 2;
        process.audio_outputs = &outBuffer;
        process.audio_outputs_count = 1;
        process.in_events = &in;
        process.out_events = &out;

        for (uint32_t round = 0; ! stop.load(); ++round)
        {
            for (auto& channel : inputs)
                for (auto& sample : channel)
                    sample = noise (random);

            const auto& info = infos[round % numParameters];
            event.param_id = info.id;
            event.value = info.min_value + (info.max_value - info.min_value) * (double) (noise (random) * 0.5f + 0.5f);

            plugin->process (plugin, &process);
            ++counts.clapBlocks;
        }
    }

    /** The host's session code and the editor's preset and clipboard actions, once: the
        host's main thread. */
    void exchangeState (const juce::File& presetFile, Counts& counts)
    {
        juce::MemoryOutputStream saved;
        const clap_ostream_t ostream { &saved, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
        {
            static_cast<juce::MemoryOutputStream*> (s->ctx)->write (data, (size_t) size);
            return (int64_t) size;
        } };

        if (state->save (plugin, &ostream))
        {
            juce::MemoryInputStream source (saved.getData(), saved.getDataSize(), false);
            const clap_istream_t istream { &source, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
            {
                return static_cast<juce::MemoryInputStream*> (s->ctx)->read (buffer, (int) juce::jmin<uint64_t> (size, 1u << 20));
            } };

            state->load (plugin, &istream);
        }

        if (product->savePresetFile (presetFile).isEmpty())
            product->loadPresetFile (presetFile);

        if (const auto element = product->createStateXml())
            product->applyClipboardText (element->toString());

        ++counts.clapStateRoundTrips;
    }

private:
    clap_host_t host {};
    const char* features[1] { nullptr };
    const clap_plugin_descriptor_t descriptor { CLAP_VERSION_INIT, "com.Brightmoss.PlinthVanta", "Plinth Vanta", "", "", "", "", "1.2.0", "", features };
    std::unique_ptr<ClapPluginInstance> instance;
    PlinthVantaProcessor* product = nullptr; // owned by the instance
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_params_t* params = nullptr;
};
} // namespace

int main (int argc, char** argv)
{
    double seconds = 8.0;
    bool withEditor = false;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--seconds=", 10) == 0)
            seconds = std::max (0.5, std::atof (argv[i] + 10));
        else if (std::strcmp (argv[i], "--editor") == 0)
            withEditor = true;
    }

    const HangReporter hangReporter;
    const IsolatedTestRun isolation ("plinth-race-home");

    if (! isolation.isReady())
        return 1;

    const juce::ScopedJuceInitialiser_GUI framework;

    if (withEditor)
        plinthIgnoreXErrors();

    LocalHttpServer server;

    if (! server.isListening())
    {
        std::fprintf (stderr, "the loopback news server did not start\n");
        return 1;
    }

    server.setAnswer (newsAnswer, 20);
    trellis::PluginNotifications::setBaseAddressForTesting (server.getBaseAddress());

    Counts counts;
    std::atomic<bool> stop { false };
    // outlives the processor, which holds the image store whose thread may still call back
    std::atomic<bool> renderRequested { false };

    {
        // the processor's own news check starts in its constructor
        auto processor = std::make_unique<PlinthVantaProcessor>();

        if (! processor->setBusesLayout (stereoWithSideChain()))
        {
            std::fprintf (stderr, "the stereo layout with a side chain was refused\n");
            return 1;
        }

        processor->prepareToPlay (48000.0, 256);
        const auto presetFile = juce::File (isolation.getHome().string()).getChildFile ("race.brp");

        ClapHostedProcessor clapProcessor;

        if (! clapProcessor.isReady())
        {
            std::fprintf (stderr, "the processor did not start through the CLAP client layer\n");
            return 1;
        }

        const auto clapPresetFile = presetFile.getSiblingFile ("race-clap.brp");

        std::vector<std::thread> threads;
        threads.emplace_back ([&] { processAudio (*processor, stop, counts); });
        threads.emplace_back ([&] { automateParameters (*processor, stop, counts); });
        threads.emplace_back ([&] { exchangeState (*processor, stop, counts); });
        threads.emplace_back ([&] { checkNews (stop, counts); });
        threads.emplace_back ([&] { clapProcessor.processAudio (stop, counts); });

        // The message thread: dispatches what the others post, saves and loads presets and
        // clipboard text and reads as the editor does, saves and loads the CLAP processor's
        // state, has the image store re-render on its thread and opens and closes the editor.
        const auto imageStore = SharedData::getInstance();
        EditorWindow editor;
        const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        for (int round = 0; juce::Time::getMillisecondCounterHiRes() < until; ++round)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            usePresetAndClipboard (*processor, presetFile, counts);
            clapProcessor.exchangeState (clapPresetFile, counts);
            processor->notifications.getNotificationItems();
            processor->notifications.hasNewNotification();
            ++counts.itemReads;

            // a new request once the last one is served: each one decodes every image afresh
            if (! renderRequested.exchange (true))
                imageStore->applyBrightnessContrast (round % 2 == 0 ? 0.25f : -0.25f, 0.1f, [&counts, &renderRequested]
                {
                    ++counts.reRenders;
                    renderRequested = false;
                });

            // what an editor draws from
            const auto background = imageStore->backgroundImage;
            juce::ignoreUnused (background.getWidth());

            if (withEditor && round % 5 == 0)
                editor.toggle (*processor, counts);

            if (withEditor && round % 5 == 2)
                editor.adjustImages (round, counts);
        }

        // a re-render is slow under the race detector: the others go on until one is done
        for (int waited = 0; counts.reRenders == 0 && waited < 120000; waited += 50)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        if (counts.reRenders == 0)
            std::fprintf (stderr, "waited 120 s for the image store's first re-render\n");

        editor.close();
        stop = true;

        for (auto& thread : threads)
            thread.join();

        processor->releaseResources();
    }

    trellis::PluginNotifications::setBaseAddressForTesting ({});

    std::printf ("[races] %.1f s: %lld blocks, %lld parameter changes, %lld state round trips, %lld preset and clipboard "
                 "round trips, %lld news checks, %lld item reads, %lld image re-renders, %lld editor openings, %lld asked by "
                 "the window; through CLAP %lld blocks, %lld state, preset and clipboard round trips\n",
                 seconds, counts.blocks.load(), counts.parameterChanges.load(), counts.stateRoundTrips.load(),
                 counts.presetRoundTrips.load(), counts.newsChecks.load(), counts.itemReads.load(), counts.reRenders.load(), counts.editorOpenings.load(),
                 counts.windowReRenders.load(), counts.clapBlocks.load(), counts.clapStateRoundTrips.load());

    const auto didEverything = counts.blocks > 0 && counts.parameterChanges > 0 && counts.stateRoundTrips > 0
                            && counts.presetRoundTrips > 0
                            && counts.clapBlocks > 0 && counts.clapStateRoundTrips > 0
                            && counts.newsChecks > 0 && counts.reRenders > 0 && (! withEditor || counts.editorOpenings > 0);
    return didEverything ? 0 : 1;
}
