#include "plugin/PlinthVantaProcessor.h"
#include "trellis/audio/GlobalSettings.h"
#include "trellis/audio/XmlText.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// What the settings store and the state loader cost on the largest inputs they accept: a
// settings file of many attributes (each as short as names and values can be) and a host
// state at its bound.
namespace
{
juce::String attributesText (int numAttributes)
{
    juce::MemoryOutputStream text;

    // names in no order, so that the sort has work to do
    for (int i = 0; i < numAttributes; ++i)
        text << " k" << juce::String ((i * 7919) % numAttributes) << "=\"1\"";

    return text.toString();
}

void useScratchDataFolder()
{
    static const bool done = []
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plinth-bench-settings");
        home.deleteRecursively();
        home.createDirectory();
        setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("PLINTH_TEST_ISOLATED", "1", 1);
        return true;
    }();
    juce::ignoreUnused (done);
}

void BM_SortAttributesByName (benchmark::State& state)
{
    const auto element = juce::parseXML ("<S" + attributesText ((int) state.range (0)) + "/>");

    for (auto _ : state)
        benchmark::DoNotOptimize (GlobalSettings::sortAttributesByName (*element));

    state.SetComplexityN (state.range (0));
}
BENCHMARK (BM_SortAttributesByName)->RangeMultiplier (4)->Range (1000, 64000)->Complexity()->Unit (benchmark::kMillisecond);

// What saving the editor's settings does: reload, set five keys new to the file, save.
void BM_ReloadSetAndSavePluginSettings (benchmark::State& state)
{
    useScratchDataFolder();
    GlobalSettings settings;
    const auto file = settings.getPluginSettingsFile();
    const auto text = "<PlinthVanta_GLOBAL_SETTINGS" + attributesText ((int) state.range (0)) + "/>";

    for (auto _ : state)
    {
        state.PauseTiming();
        file.replaceWithText (text);
        state.ResumeTiming();

        settings.reloadPluginSettings();

        for (const auto* key : { "WindowSize", "Brightness", "Contrast", "Animation", "DisableSidechain" })
            settings.setPluginInt (key, 1);

        benchmark::DoNotOptimize (settings.savePluginSettings());
    }

    state.counters["bytes"] = (double) text.getNumBytesAsUTF8();
}
// 20,000 such attributes are about as many as a file within the store's bound holds
BENCHMARK (BM_ReloadSetAndSavePluginSettings)->Arg (1000)->Arg (20000)->Unit (benchmark::kMillisecond);

// A host state of dense attributes, the parser's costliest, of the given length in bytes;
// past the state's bound it is refused unread. Every run has names of its own, since the
// framework pools names and one it has seen costs less.
void BM_SetStateOfDenseAttributes (benchmark::State& state)
{
    useScratchDataFolder();
    static juce::ScopedJuceInitialiser_GUI framework;
    PlinthVantaProcessor processor;

    const auto length = (int) state.range (0);
    int run = 0;

    auto blobOfNewNames = [&]
    {
        juce::MemoryOutputStream text;
        text << "<PlinthVanta_SETTINGS";
        const auto prefix = " r" + juce::String (run++) + "a";

        for (int i = 0; (int) text.getDataSize() + 24 < length; ++i)
            text << prefix << juce::String (i) << "=\"\"";

        while ((int) text.getDataSize() < length - 2)
            text << " ";

        text << "/>";

        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getDataSize());
        out.write (text.getData(), text.getDataSize());
        out.writeByte (0);
        return blob;
    };

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto blob = blobOfNewNames();
        state.ResumeTiming();

        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    state.counters["bytes"] = (double) length;
}
BENCHMARK (BM_SetStateOfDenseAttributes)
    ->Arg (64 * 1024)->Arg (256 * 1024)->Arg ((int) XmlText::maxStateTextBytes)->Arg ((int) XmlText::maxStateTextBytes + 1)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
