/*
 * Declares the CLAP side of the stress test, with the plug-in instance and what a host keeps for
 * it between calls. Parameter changes collect in a fixed queue until the next process call, which
 * passes them on with the audio. Three flags record how far the instance has come, so that release
 * undoes just what was done.
 */
#pragma once

#include "StressTarget.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/clap/X11TestWindow.h"

#include "clap/ext/gui.h"

#include <array>

/** A CLAP module opened through clap_entry, driven by the small CLAP host of the tests.
    The module is opened for each target and closed with it. */
class ClapStressTarget : public StressTarget
{
public:
    ClapStressTarget (const std::string& modulePath, const char* pluginId);
    ~ClapStressTarget() override;

    bool isLoaded() const { return initialised; }

    std::string name() const override { return "CLAP"; }
    const void* moduleAddress() const override { return module.getEntry(); }
    std::vector<StressLayout> layouts() const override;
    bool prepare (double sampleRate, int maxBlockSize, int capacity, const StressLayout& layout) override;
    void release() override;
    int numParameters() const override { return (int) parameters.size(); }
    void setParameter (int index, float normalisedValue) override;
    bool process (const float* const* inputs, float* const* outputs, int numSamples) override;
    void endOfBlocks() override;
    void reset() override;
    /* In CLAP, reset belongs to the audio thread. */
    bool resetsOnTheAudioThread() const override { return true; }
    int latency() override;
    bool toggleEditor() override;
    std::vector<uint8_t> saveState() override;
    bool loadState (const std::vector<uint8_t>& state) override;
    void idle() override;

private:
    /** Parameter events of one block in fixed storage: queuing them allocates nothing. */
    struct EventQueue
    {
        EventQueue();
        const clap_input_events_t* get() const noexcept { return &list; }

        /* Only the first count entries are valid; the rest may hold events of earlier blocks. */
        std::array<clap_event_param_value_t, 256> events {};
        uint32_t count = 0;
        clap_input_events_t list {};
    };

    struct Parameter
    {
        clap_id id;
        double min, max;
        bool stepped;
    };

    /* Destruction runs from the bottom up, so the instance goes before the host and the module it
       was built from. */
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance;
    bool initialised = false, active = false, processing = false;
    std::vector<Parameter> parameters;
    EventQueue queue;
    ClapOutputEvents out;
    std::unique_ptr<ClapAudioPorts> inputPorts, outputPorts;
    StressLayout current;
    /* Counts samples over all blocks and is not set back by prepare or reset. */
    int64_t steadyTime = 0;
    std::unique_ptr<X11TestWindow> editorParent;
    bool editorOpen = false;
};
