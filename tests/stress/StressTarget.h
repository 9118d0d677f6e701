#pragma once

#include "tests/support/AllocationCounter.h"

#include <cstdint>
#include <string>
#include <vector>

/** Channel counts of one bus layout: main input, output and side chain (0 when off). */
struct StressLayout
{
    int mainInputs = 2, outputs = 2, sideInputs = 0;

    int totalInputs() const { return mainInputs + sideInputs; }
    std::string describe() const;
};

/** One built plug-in, driven as a host drives it. Every call but process, setParameter
    and (CLAP) reset comes from the thread that made the target, the host's message thread
    (CLAP's main thread), state and editor calls included, also while the audio thread
    processes; those come from the audio thread (AudioThread). */
class StressTarget
{
public:
    virtual ~StressTarget() = default;

    virtual std::string name() const = 0;

    /** An address inside the loaded plug-in file: allocations count when its code makes them. */
    virtual const void* moduleAddress() const = 0;

    /** Functions of the file's client layer whose own allocations on the audio thread are
        known and are not the plug-in's doing. */
    virtual const std::vector<AllocationCounter::AddressRange>& excusedAllocationSites() const
    {
        static const std::vector<AllocationCounter::AddressRange> none;
        return none;
    }

    /** The layouts that the plug-in accepts, as the host can set them. */
    virtual std::vector<StressLayout> layouts() const = 0;

    /** Prepares for blocks of up to maxBlockSize samples (the host may still send larger
        ones, up to capacity samples) at the rate, in the layout. */
    virtual bool prepare (double sampleRate, int maxBlockSize, int capacity, const StressLayout& layout) = 0;
    virtual void release() = 0;

    /** False where the format forbids a block longer than the prepared size and the client
        layer relies on it (the framework's VST3 client then writes past its own buffers). */
    virtual bool acceptsBlocksLongerThanPrepared() const { return true; }

    virtual int numParameters() const = 0;

    /** Audio thread: a parameter change for the next block, as automation sends it. */
    virtual void setParameter (int index, float normalisedValue) = 0;

    /** Audio thread: one block. inputs holds the main channels followed by the side chain's;
        outputs the output channels. The target keeps its own buffers: none may alias. */
    virtual bool process (const float* const* inputs, float* const* outputs, int numSamples) = 0;

    /** Audio thread: the end of a run of blocks, before the message thread releases or
        resets (CLAP stops processing there; the first block after starts it again). */
    virtual void endOfBlocks() {}

    /** The host's reset: clears what earlier blocks left, as at a jump in the song. CLAP
        calls it on the audio thread (resetsOnTheAudioThread), the others on the message
        thread, through a stop and restart of processing. */
    virtual void reset() = 0;
    virtual bool resetsOnTheAudioThread() const { return false; }

    /** The index of the host's own bypass among the parameters, or -1 where it is none. */
    virtual int hostBypassParameter() const { return -1; }

    /** The latency the host sees now (it may first have to run its loop until the
        plug-in's news of it is in). */
    virtual int latency() = 0;

    /** Opens the editor where it is closed and closes it where it is open, as a host does
        (on the message thread, or the CLAP host's main thread); false when it cannot. */
    virtual bool toggleEditor() = 0;

    virtual std::vector<uint8_t> saveState() = 0;
    virtual bool loadState (const std::vector<uint8_t>& state) = 0;

    /** One round of the host's main loop: what it runs between its other calls (the
        framework's message loop, the CLAP host's timers). */
    virtual void idle() = 0;
};
