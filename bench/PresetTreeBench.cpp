#include "trellis/audio/GlobalSettings.h"
#include "trellis/gui/ComboboxSubmenu.h"
#include "trellis/gui/PresetTree.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

// The preset box over a tree with a link to a large folder: the scan on its own thread, and
// what a rebuild holds the message thread for.

namespace
{
using trellis::PresetTree;

const juce::File benchFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plinth-preset-tree-bench");

/** A folder of 160 sub-folders with 1000 files each, a third of them presets: more entries
    than the walk reads. Made once and kept, since writing it takes a while. */
juce::File largeFolder()
{
    const auto large = benchFolder.getChildFile ("Large library");
    const auto done = large.getChildFile (".complete");

    if (done.existsAsFile())
        return large;

    large.deleteRecursively();

    for (int folder = 0; folder < 160; ++folder)
    {
        const auto sub = large.getChildFile ("Bank " + juce::String (folder));
        sub.createDirectory();
        const auto base = sub.getFullPathName().toStdString() + "/";

        for (int file = 0; file < 1000; ++file)
        {
            const auto name = base + "Sound " + std::to_string (file) + (file % 3 == 0 ? ".brp" : ".wav");
            close (open (name.c_str(), O_CREAT | O_WRONLY, 0644));
        }
    }

    done.create();
    return large;
}

/** Three folders of 40 presets and the root's own 20, optionally with a link to a large folder. */
juce::File presetsFolder (const juce::File& root, const juce::File& linkedFolder)
{
    root.deleteRecursively();

    for (const auto* folder : { "Bass", "Leads", "Pads" })
        for (int i = 0; i < 40; ++i)
            root.getChildFile (folder).getChildFile (juce::String (folder) + " " + juce::String (i) + ".brp").create();

    for (int i = 0; i < 20; ++i)
        root.getChildFile ("Preset " + juce::String (i) + ".brp").create();

    if (linkedFolder != juce::File())
        linkedFolder.createSymbolicLink (root.getChildFile ("Library"), true);

    return root;
}

void scan (benchmark::State& state, const juce::File& linked)
{
    const auto root = presetsFolder (benchFolder.getChildFile ("Scanned presets"), linked);
    const PresetTree::Limits limits;
    PresetTree tree;

    for (auto _ : state)
    {
        tree = PresetTree::scan (root, limits);
        benchmark::DoNotOptimize (tree.paths.size());
    }

    state.counters["entries"] = tree.entriesRead;
    state.counters["presets"] = tree.paths.size();
    state.SetLabel (tree.cut == PresetTree::Cut::none ? "whole" : "cut short");
}

// A tree as users keep one: 140 presets in three folders.
void BM_PresetTreeScan_Presets (benchmark::State& state) { scan (state, {}); }
BENCHMARK (BM_PresetTreeScan_Presets)->Unit (benchmark::kMillisecond);

// The same with a link to a folder of 160,000 files: cut at the walk's bound of entries.
void BM_PresetTreeScan_LinkedLargeFolder (benchmark::State& state) { scan (state, largeFolder()); }
BENCHMARK (BM_PresetTreeScan_LinkedLargeFolder)->Unit (benchmark::kMillisecond);

// The same with a link to /usr, as in the report that found the stall.
void BM_PresetTreeScan_LinkedUsr (benchmark::State& state) { scan (state, juce::File ("/usr")); }
BENCHMARK (BM_PresetTreeScan_LinkedUsr)->Unit (benchmark::kMillisecond);

/** Points the settings' data folder at the bench's own for as long as it lives. */
struct BenchDataFolder
{
    BenchDataFolder() : previous (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
    {
        setenv ("XDG_DATA_HOME", benchFolder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    }

    ~BenchDataFolder()
    {
        if (previous.isEmpty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    }

    const juce::String previous;
};

juce::ScopedJuceInitialiser_GUI& framework()
{
    // never destroyed, as in the editor benchmarks
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    return *initialiser;
}

void settle (trellis::ComboboxSubmenu& box)
{
    while (box.isReadingList())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// The editor opening with the large folder linked: the top bar's first call on a new box,
// then the editor closing (which ends the scan still running). The message thread waits for
// the first list for at most the box's wait.
void BM_PresetBoxOpen_LinkedLargeFolder (benchmark::State& state)
{
    juce::ignoreUnused (framework());
    const BenchDataFolder data;
    const auto root = presetsFolder (GlobalSettings().getPresetsFolder(), largeFolder());
    const auto shown = root.getChildFile ("Bass").getChildFile ("Bass 7.brp").getFullPathName();

    for (auto _ : state)
    {
        trellis::ComboboxSubmenu box;
        box.setCurrentPreset (shown, false, false);
        benchmark::DoNotOptimize (box.getLabel().getText());
    }

    root.deleteRecursively();
}
BENCHMARK (BM_PresetBoxOpen_LinkedLargeFolder)->Unit (benchmark::kMillisecond)->Iterations (5);

// Next, and a rebuild, on a box whose list of the large tree is in: once a scan has taken
// longer than the box's wait, neither waits for the next one. Each starts once the previous
// list is in.
void BM_PresetBoxStep_LinkedLargeFolder (benchmark::State& state)
{
    juce::ignoreUnused (framework());
    const BenchDataFolder data;
    const auto root = presetsFolder (GlobalSettings().getPresetsFolder(), largeFolder());
    const auto rebuild = state.range (0) != 0;

    trellis::ComboboxSubmenu box;
    box.rebuildMenu (false);
    settle (box);

    for (auto _ : state)
    {
        if (rebuild)
            box.rebuildMenu (false);
        else
            box.selectNext();

        state.PauseTiming();
        settle (box);
        state.ResumeTiming();
    }

    state.SetLabel (rebuild ? "rebuild" : "next");
    state.counters["presets"] = box.getPresetPaths().size();
    root.deleteRecursively();
}
BENCHMARK (BM_PresetBoxStep_LinkedLargeFolder)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (10);

// Taking in a new list of the large tree, on the message thread: the box waits for the scan
// here, so the CPU time is the message thread's own work (swapping in the list and the menu,
// finding the current preset, moving the tick) and the wall time is the whole scan.
void BM_PresetBoxTakesList_LinkedLargeFolder (benchmark::State& state)
{
    juce::ignoreUnused (framework());
    const BenchDataFolder data;
    presetsFolder (GlobalSettings().getPresetsFolder(), largeFolder());

    trellis::ComboboxSubmenu box;
    box.setListingWait (60000);
    box.rebuildMenu (false);
    box.selectItem (box.getPresetPaths().size() / 2);

    for (auto _ : state)
        box.rebuildMenu (false);

    state.counters["presets"] = box.getPresetPaths().size();
    GlobalSettings().getPresetsFolder().deleteRecursively();
}
BENCHMARK (BM_PresetBoxTakesList_LinkedLargeFolder)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
