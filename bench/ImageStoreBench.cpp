#include "trellis/gui/SharedData.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define PLINTH_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define PLINTH_SANITIZED 1
#endif

#if defined(__GLIBC__) && ! defined(PLINTH_SANITIZED)
 #define PLINTH_COUNTS_HEAP 1
 #include <malloc.h>
#endif

namespace
{
/** Live and peak bytes of the heap, counted at every allocation and release, whatever the
    allocator keeps mapped afterwards. The framework's images, the PNG loader's whole-image
    row buffer and the JPEG library's coefficient arrays all come from malloc, so the peak
    includes the decoders' scratch exactly, on every thread. */
struct HeapCount
{
    static inline std::atomic<long long> live { 0 };
    static inline std::atomic<long long> peak { 0 };

    static void added (void* block) noexcept
    {
       #if PLINTH_COUNTS_HEAP
        if (block == nullptr)
            return;

        const auto now = live.fetch_add ((long long) malloc_usable_size (block), std::memory_order_relaxed)
                       + (long long) malloc_usable_size (block);
        auto seen = peak.load (std::memory_order_relaxed);

        while (now > seen && ! peak.compare_exchange_weak (seen, now, std::memory_order_relaxed))
        {
        }
       #else
        (void) block;
       #endif
    }

    static void removed (void* block) noexcept
    {
       #if PLINTH_COUNTS_HEAP
        if (block != nullptr)
            live.fetch_sub ((long long) malloc_usable_size (block), std::memory_order_relaxed);
       #else
        (void) block;
       #endif
    }

    static bool isCounting() noexcept
    {
       #if PLINTH_COUNTS_HEAP
        return true;
       #else
        return false;
       #endif
    }

    /** Restarts the peak from what is live now, and returns that. */
    static long long restartPeak() noexcept
    {
        const auto now = live.load();
        peak.store (now);
        return now;
    }
};
} // namespace

#if PLINTH_COUNTS_HEAP
// The benchmark program's own allocator entry points: glibc's, counted.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size)
{
    auto* block = __libc_malloc (size);
    HeapCount::added (block);
    return block;
}

void* calloc (size_t count, size_t size)
{
    auto* block = __libc_calloc (count, size);
    HeapCount::added (block);
    return block;
}

void* realloc (void* old, size_t size)
{
    HeapCount::removed (old);
    auto* block = __libc_realloc (old, size);
    HeapCount::added (block != nullptr || size == 0 ? block : old);
    return block;
}

void free (void* block)
{
    HeapCount::removed (block);
    __libc_free (block);
}

void* memalign (size_t alignment, size_t size)
{
    auto* block = __libc_memalign (alignment, size);
    HeapCount::added (block);
    return block;
}

void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }

int posix_memalign (void** result, size_t alignment, size_t size)
{
    auto* block = memalign (alignment, size);

    if (block == nullptr)
        return ENOMEM;

    *result = block;
    return 0;
}

void* valloc (size_t size) { return memalign (4096, size); }
void* pvalloc (size_t size) { return memalign (4096, (size + 4095) & ~(size_t) 4095); }
}
#endif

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

/** The CPU time that every thread of the process has used so far, in ms (user and system). */
double processCpuMilliseconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);

    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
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
//
// On a shared machine the mean follows the load: bestMs is the least disturbed iteration, and
// cpuMs the CPU time that all threads spent on one, which is what a serial design would
// take on an idle machine.
static void BM_ImageStoreFirstInstance (benchmark::State& state)
{
    startFramework();
    double bestMilliseconds = 1.0e9;
    double cpuMilliseconds = 0.0;

    for (auto _ : state)
    {
        const auto started = std::chrono::steady_clock::now();
        const auto cpuBefore = processCpuMilliseconds();

        auto store = SharedData::getInstance();
        benchmark::DoNotOptimize (store.get());

        state.PauseTiming();
        cpuMilliseconds += processCpuMilliseconds() - cpuBefore;
        bestMilliseconds = std::min (bestMilliseconds, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count());
        store.reset();
        state.ResumeTiming();
    }

    state.counters["bestMs"] = bestMilliseconds;
    state.counters["cpuMs"] = cpuMilliseconds / (double) state.iterations();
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
// as in a host. Reports the peak memory above what the held image set already takes, counted
// two ways: the heap's live bytes (every allocation, decoders' scratch included; peakSets is
// the held set plus that peak, in image sets) and the resident set's high-water mark, which
// understates it when the allocator reuses pages it kept from earlier decodes. With the
// argument 1 a window's widgets hold copies of the ten images until the callback, as an open
// editor does until it rebuilds them, so the old images outlive their replacement.
static void BM_ImageStoreThreadedRerender (benchmark::State& state)
{
    startFramework();
    const auto store = SharedData::getInstance();
    const auto setMegabytes = imageSetMegabytes (*store);
    const auto windowHoldsImages = state.range (0) != 0;
    double worstExtraMegabytes = 0.0;
    double worstHeapExtraMegabytes = 0.0;
    double bestMilliseconds = 1.0e9;
    double cpuMilliseconds = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<juce::Image> widgets;

        if (windowHoldsImages)
            widgets = { store->backgroundImage, store->mainKnobImage, store->bipolarKnobImage, store->speedKnobImage,
                        store->smallKnobImage, store->sidechainOffImage, store->sidechainOnImage,
                        store->startStopOffImage, store->startStopOnImage, store->gearsImage };

        const auto before = statusKilobytes ("VmRSS:");
        resetPeakMemory();
        const auto heapBefore = HeapCount::restartPeak();
        std::atomic<bool> finished { false };
        const auto started = std::chrono::steady_clock::now();
        const auto cpuBefore = processCpuMilliseconds();
        state.ResumeTiming();

        store->applyBrightnessContrast (0.3f, 0.2f, [&finished] { finished = true; });

        while (! finished.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        state.PauseTiming();
        cpuMilliseconds += processCpuMilliseconds() - cpuBefore;
        bestMilliseconds = std::min (bestMilliseconds, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count());
        worstExtraMegabytes = std::max (worstExtraMegabytes, (double) (statusKilobytes ("VmHWM:") - before) / 1024.0);
        worstHeapExtraMegabytes = std::max (worstHeapExtraMegabytes,
                                            (double) (HeapCount::peak.load() - heapBefore) / (1024.0 * 1024.0));
        widgets.clear(); // the rebuild lets go of the old images
        state.ResumeTiming();
    }

    state.counters["bestMs"] = bestMilliseconds;
    state.counters["cpuMs"] = cpuMilliseconds / (double) state.iterations();
    state.counters["setMB"] = setMegabytes;
    state.counters["peakExtraMB"] = worstExtraMegabytes;

    if (HeapCount::isCounting())
    {
        state.counters["heapPeakExtraMB"] = worstHeapExtraMegabytes;
        state.counters["peakSets"] = (setMegabytes + worstHeapExtraMegabytes) / setMegabytes;
    }
}
BENCHMARK (BM_ImageStoreThreadedRerender)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
