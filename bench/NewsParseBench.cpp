// The news check's parse of its cache, as the thread that constructs the processor runs it
// when the cache is fresh, on caches of the usual size, at the bound and past it, shaped
// to cost the parser as much as a text of their size can; and the version comparison on
// long texts, which must grow with their length, not its square.

#include "trellis/audio/GlobalSettings.h"
#include "trellis/audio/PluginNotifications.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
juce::File newsCache()
{
    static const juce::File file = []
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plinth-bench-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("PLINTH_TEST_ISOLATED", "1", 1);
        return GlobalSettings().getNewsFile();
    }();

    return file;
}

/** A news document of about numBytes, its bulk in the given form. */
juce::String newsDocument (const juce::String& shape, int numBytes)
{
    const juce::String tag { "BRIGHTMOSS_NEWS_V1" };
    const auto repeat = [numBytes] (const juce::String& piece) { return juce::String::repeatedString (piece, juce::jmax (0, numBytes / piece.length())); };

    if (shape == "usual")
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + tag + " version=\"1.3.0\" nid=\"update-notify-130\" title=\"Plinth Vanta 1.3.0\">\r\n"
               "  <summary>Tempo sync for the drift units, two new wave shapes and a lighter editor.</summary>\r\n</" + tag + ">\r\n";

    if (shape == "comment")
        return "<" + tag + " version=\"1.3.0\" nid=\"update-130\"><!--" + repeat ("padding ") + "--></" + tag + ">";

    if (shape == "attributes")
    {
        juce::String attributes;

        for (int i = 0; attributes.length() < numBytes; ++i)
            attributes << " a" << i << "=\"1\"";

        return "<" + tag + " version=\"1.3.0\"" + attributes + " nid=\"update-130\"/>";
    }

    if (shape == "references")
        return "<" + tag + " version=\"1.3.0\" nid=\"update-130\" text=\"" + repeat ("&amp;&#x41;") + "\"/>";

    // the version text itself is the bulk
    return "<" + tag + " version=\"1" + repeat (".1") + "\" nid=\"update-130\"/>";
}

void parseCache (benchmark::State& state, const juce::String& shape)
{
    const auto text = newsDocument (shape, (int) state.range (0));
    const auto file = newsCache();
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };

    for (auto _ : state)
    {
        news.parseNotificationFile();
        benchmark::DoNotOptimize (news.getNumNotifications());
    }

    state.counters["cacheBytes"] = (double) file.getSize();
    state.counters["items"] = news.getNumNotifications();
    file.deleteFile();
}

void versionComparison (benchmark::State& state)
{
    // a newer version whose decisive part comes last
    const auto remote = "1.2" + juce::String::repeatedString (".0", (int) state.range (0)) + ".1";

    for (auto _ : state)
        benchmark::DoNotOptimize (trellis::PluginNotifications::isNewerVersion (remote, "1.2.0"));

    state.SetComplexityN (state.range (0));
}
} // namespace

// 300 bytes is a real answer; 8 KiB the largest cache that is parsed; 200 KB and 1 MB caches
// are refused unread.
BENCHMARK_CAPTURE (parseCache, usual, juce::String ("usual"))->Arg (300)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (parseCache, comment, juce::String ("comment"))->Arg (8 * 1024 - 100)->Arg (200 * 1024)->Arg (1024 * 1024)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (parseCache, attributes, juce::String ("attributes"))->Arg (8 * 1024 - 100)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (parseCache, references, juce::String ("references"))->Arg (8 * 1024 - 100)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (parseCache, longVersion, juce::String ("longVersion"))->Arg (8 * 1024 - 100)->Arg (200 * 1024)->Unit (benchmark::kMicrosecond);

BENCHMARK (versionComparison)->RangeMultiplier (4)->Range (1 << 10, 1 << 18)->Complexity()->Unit (benchmark::kMicrosecond);
