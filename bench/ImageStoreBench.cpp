#include "trellis/gui/SharedData.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <string>

namespace
{
void startFramework()
{
    static juce::ScopedJuceInitialiser_GUI framework;
}

/** A /proc/self/status field in kB (VmRSS, VmHWM). */
long statusKilobytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stol (line.substr (std::string (field).size() + 1));

    return -1;
}

/** Restarts the kernel's peak-RSS count from the present RSS. */
void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

double imageSetMegabytes (const SharedData& store)
{
    double bytes = 0.0;

    for (const auto* image : { &store.backgroundImage, &store.mainKnobImage, &store.bipolarKnobImage,
                               &store.speedKnobImage, &store.smallKnobImage, &store.sidechainOffImage,
                               &store.sidechainOnImage, &store.startStopOffImage, &store.startStopOnImage,
                               &store.gearsImage })
    {
        const juce::Image::BitmapData data (*image, juce::Image::BitmapData::readOnly);
        bytes += (double) data.lineStride * data.height;
    }

    return bytes / (1024.0 * 1024.0);
}
} // namespace

// The first processor in a process: no store exists, all ten images are decoded.
static void BM_ImageStoreFirstInstance (benchmark::State& state)
{
    startFramework();

    for (auto _ : state)
    {
        auto store = SharedData::getInstance();
        benchmark::DoNotOptimize (store.get());

        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_ImageStoreFirstInstance)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);

// Every later processor while one holds the store.
static void BM_ImageStoreLaterInstance (benchmark::State& state)
{
    startFramework();
    const auto held = SharedData::getInstance();

    for (auto _ : state)
    {
        auto store = SharedData::getInstance();
        benchmark::DoNotOptimize (store.get());
    }
}
BENCHMARK (BM_ImageStoreLaterInstance)->Unit (benchmark::kMicrosecond)->UseRealTime();

// The window's brightness/contrast change: request to callback, with the message loop running
// as in a host. Also reports the peak memory above what the held image set already takes.
static void BM_ImageStoreThreadedRerender (benchmark::State& state)
{
    startFramework();
    const auto store = SharedData::getInstance();
    const auto setMegabytes = imageSetMegabytes (*store);
    double worstExtraMegabytes = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto before = statusKilobytes ("VmRSS:");
        resetPeakMemory();
        std::atomic<bool> finished { false };
        state.ResumeTiming();

        store->applyBrightnessContrast (0.3f, 0.2f, [&finished] { finished = true; });

        while (! finished.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        state.PauseTiming();
        worstExtraMegabytes = std::max (worstExtraMegabytes, (double) (statusKilobytes ("VmHWM:") - before) / 1024.0);
        state.ResumeTiming();
    }

    state.counters["setMB"] = setMegabytes;
    state.counters["peakExtraMB"] = worstExtraMegabytes;
}
BENCHMARK (BM_ImageStoreThreadedRerender)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
