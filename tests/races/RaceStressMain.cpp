// Runs the processor the way a host, its automation, its session code and the editor run it
// at once, for a race detector to watch: one thread processes audio, one automates every
// parameter, one saves and loads host state, preset files and clipboard text, news threads
// ask a loopback server, and the message thread dispatches and reads the news items. The
// editor's open and close loop and the image store's re-render belong here too once the
// plug-in has them.
//
//   PlinthVantaRaceStress [--seconds=N]     (default 8)

#include "plugin/PlinthVantaProcessor.h"
#include "tests/support/IsolatedTestRun.h"
#include "tests/unit/LocalHttpServer.h"
#include "trellis/audio/PluginNotifications.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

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
    std::atomic<long long> blocks { 0 }, parameterChanges { 0 }, stateRoundTrips { 0 }, newsChecks { 0 }, itemReads { 0 };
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

void exchangeState (PlinthVantaProcessor& processor, const juce::File& presetFile, const std::atomic<bool>& stop, Counts& counts)
{
    while (! stop.load())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        if (processor.savePresetFile (presetFile).isEmpty())
            processor.loadPresetFile (presetFile);

        // what copy and paste do, without a display's clipboard
        if (const auto element = processor.createStateXml())
            processor.applyClipboardText (element->toString());

        ++counts.stateRoundTrips;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

void checkNews (const std::atomic<bool>& stop, Counts& counts)
{
    while (! stop.load())
    {
        trellis::PluginNotifications news { "PlinthVanta" };
        news.checkForNotifications();

        // the editor reads while the download runs
        while (news.isThreadRunning() && ! stop.load())
        {
            news.getNotificationItems();
            news.hasNewNotification();
            news.clearNewNotificationFlag();
            ++counts.itemReads;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        news.waitForThreadToExit (-1);
        ++counts.newsChecks;
    }
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 8.0;

    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--seconds=", 10) == 0)
            seconds = std::max (0.5, std::atof (argv[i] + 10));

    const IsolatedTestRun isolation ("plinth-race-home");

    if (! isolation.isReady())
        return 1;

    const juce::ScopedJuceInitialiser_GUI framework;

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

        std::vector<std::thread> threads;
        threads.emplace_back ([&] { processAudio (*processor, stop, counts); });
        threads.emplace_back ([&] { automateParameters (*processor, stop, counts); });
        threads.emplace_back ([&] { exchangeState (*processor, presetFile, stop, counts); });
        threads.emplace_back ([&] { checkNews (stop, counts); });

        // the message thread: dispatches what the others post and reads as the editor does
        const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < until)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            processor->notifications.getNotificationItems();
            processor->notifications.hasNewNotification();
            ++counts.itemReads;
        }

        stop = true;

        for (auto& thread : threads)
            thread.join();

        processor->releaseResources();
    }

    trellis::PluginNotifications::setBaseAddressForTesting ({});

    std::printf ("[races] %.1f s: %lld blocks, %lld parameter changes, %lld state, preset and clipboard round trips, "
                 "%lld news checks, %lld item reads\n",
                 seconds, counts.blocks.load(), counts.parameterChanges.load(), counts.stateRoundTrips.load(),
                 counts.newsChecks.load(), counts.itemReads.load());

    const auto didEverything = counts.blocks > 0 && counts.parameterChanges > 0 && counts.stateRoundTrips > 0 && counts.newsChecks > 0;
    return didEverything ? 0 : 1;
}
