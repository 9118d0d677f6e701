#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "plugin/editor/PlinthVantaPluginWindow.h"
#include "tests/support/HostRepaint.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
// Settings go to a scratch home, the news check stays off the network. The image store is
// decoded before any timing starts, as in a host that opens the editor of a running plug-in.
std::unique_ptr<PlinthVantaProcessor> editorBenchProcessor()
{
    static const bool isolated = []
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plinth-editor-bench-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("PLINTH_TEST_ISOLATED", "1", 1);
        return true;
    }();
    juce::ignoreUnused (isolated);

    // never destroyed: editors register objects that the framework deletes at its shutdown,
    // and a static initialiser would run that after those objects' own list had gone
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
    return std::make_unique<PlinthVantaProcessor>();
}

void paintWhole (juce::Component& component, juce::Image& into)
{
    juce::Graphics g (into);
    component.paintEntireComponent (g, true);
}

// Construction to the end of the first paint of the whole window.
void BM_OpenEditor (benchmark::State& state)
{
    const auto owner = editorBenchProcessor();
    auto& processor = *owner;
    processor.editorPreferences.windowSize = 1.0;
    juce::Image target (juce::Image::ARGB, 480, 460, true);

    for (auto _ : state)
    {
        auto editor = std::make_unique<PlinthVantaEditor> (processor);
        paintWhole (*editor, target);
        benchmark::DoNotOptimize (target.getPixelAt (240, 230));
        editor = nullptr;
    }

    state.SetLabel ("ms per open");
}
BENCHMARK (BM_OpenEditor)->Unit (benchmark::kMillisecond);

// A full repaint of the editor at 100 % and 200 % scale.
void BM_RepaintWindow (benchmark::State& state)
{
    const auto owner = editorBenchProcessor();
    auto& processor = *owner;
    const auto percent = (int) state.range (0);
    processor.editorPreferences.windowSize = percent / 100.0;

    PlinthVantaEditor editor (processor);
    juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    paintWhole (editor, target);

    for (auto _ : state)
    {
        paintWhole (editor, target);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }

}
BENCHMARK (BM_RepaintWindow)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

/** One tick of the gears timer and the host's repaint of what it invalidated: the pixels a
    host pays for every 10 ms while the editor is merely open with the gears moving. */
[[gnu::noinline]] int gearsTickAndRepaint (PlinthVantaPluginWindow& window, HostRepaint& host)
{
    window.timerCallback (PlinthVantaPluginWindow::gearsTimer);
    const auto pixels = host.getInvalidated().getBounds().getWidth() * host.getInvalidated().getBounds().getHeight();
    host.paintInvalidated();
    return pixels;
}

// What the host pays for one 10 ms tick of the gears while the editor is open and the gears
// move, at 100 %, 150 % and 200 %: the tick (the display's new frame) and the repaint of the
// area that it invalidates, including the compositing of what lies under and over the gears.
// The window has been painted whole once before, as a host does when it opens the editor.
void BM_GearsTick (benchmark::State& state)
{
    const auto owner = editorBenchProcessor();
    auto& processor = *owner;
    const auto percent = (int) state.range (0);
    processor.editorPreferences.windowSize = percent / 100.0;

    PlinthVantaEditor editor (processor);
    auto& window = *editor.getWindow();
    editor.setVisible (true); // as the host shows it: a hidden editor passes no repaint on
    auto* host = new HostRepaint (editor);
    editor.setCachedComponentImage (host); // the editor owns it from here
    host->invalidateAll();
    host->paintInvalidated();

    double phase = -1.0;
    const auto turn = [&]
    {
        // a spinning oscillator moves the gears by about a frame per tick
        phase += 2.0 / 280.0;

        if (phase > 1.0)
            phase -= 2.0;

        processor.displayPhase.store (phase);
    };

    // The gears turn through all their frames once before the timing, as they do within the
    // first three seconds: what the display keeps per frame is made then.
    for (int i = 0; i < PlinthVantaPluginWindow::gearsFrames; ++i)
    {
        turn();
        window.timerCallback (PlinthVantaPluginWindow::gearsTimer);
        host->paintInvalidated();
    }

    int64_t pixels = 0;

    for (auto _ : state)
    {
        turn();
        pixels += gearsTickAndRepaint (window, *host);
        benchmark::DoNotOptimize (host->getImage().getPixelAt (0, 0));
    }

    state.counters["pixels"] = benchmark::Counter ((double) pixels, benchmark::Counter::kAvgIterations);
    editor.setCachedComponentImage (nullptr);
}
BENCHMARK (BM_GearsTick)->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMicrosecond);

// One run of the 55 ms resync with nothing changed: what the idle editor costs besides the gears.
void BM_ResyncIdle (benchmark::State& state)
{
    const auto owner = editorBenchProcessor();
    auto& processor = *owner;
    PlinthVantaEditor editor (processor);
    auto& window = *editor.getWindow();

    for (auto _ : state)
        window.timerCallback (PlinthVantaPluginWindow::resyncTimer);
}
BENCHMARK (BM_ResyncIdle)->Unit (benchmark::kMicrosecond);
} // namespace
