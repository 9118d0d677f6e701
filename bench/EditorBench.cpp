#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "plugin/editor/PlinthVantaPluginWindow.h"

#include <benchmark/benchmark.h>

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

// One tick of the 10 ms gears timer with the gears moving, and the repaint of the area
// that it dirties, at 100 % and 200 %.
void BM_GearsTick (benchmark::State& state)
{
    const auto owner = editorBenchProcessor();
    auto& processor = *owner;
    const auto percent = (int) state.range (0);
    processor.editorPreferences.windowSize = percent / 100.0;

    PlinthVantaEditor editor (processor);
    auto& window = *editor.getWindow();
    const auto scale = (float) processor.editorPreferences.windowSize;
    const auto dirty = window.getGearsDisplay().getBounds().toFloat().transformedBy (juce::AffineTransform::scale (scale))
                           .getSmallestIntegerContainer();

    juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    double phase = -1.0;

    for (auto _ : state)
    {
        // a spinning oscillator moves the gears by about a frame per tick
        phase += 2.0 / 280.0;

        if (phase > 1.0)
            phase -= 2.0;

        processor.displayPhase.store (phase);
        window.timerCallback (PlinthVantaPluginWindow::gearsTimer);

        juce::Graphics g (target);
        g.reduceClipRegion (dirty);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (dirty.getCentreX(), dirty.getCentreY()));
    }

}
BENCHMARK (BM_GearsTick)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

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
