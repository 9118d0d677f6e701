/*
 * Runs a JUCE plug-in instance behind the interface that the CLAP target also has, so one set of
 * tests drives every format. plugin stays null when loading failed, so isLoaded is asked before
 * the instance is used.
 */
#pragma once

#include "StressTarget.h"
#include "tests/hosting/HostedPlugin.h"

/** A VST3 or VST2 file loaded through the framework's plug-in hosting. */
class HostedStressTarget : public StressTarget
{
public:
    HostedStressTarget (HostedPlugin::Format format, const juce::String& path);
    ~HostedStressTarget() override;

    bool isLoaded() const { return plugin != nullptr; }
    const juce::String& getError() const { return error; }

    std::string name() const override;
    const void* moduleAddress() const override { return entryPoint; }
    const std::vector<AllocationCounter::AddressRange>& excusedAllocationSites() const override { return excused; }
    std::vector<StressLayout> layouts() const override;
    bool prepare (double sampleRate, int maxBlockSize, int capacity, const StressLayout& layout) override;
    void release() override;
    /* The sweep picks its longest block from this: prepared for 64 samples, a VST2 instance gets
       up to 129 (2 * 64 + 1), a VST3 one at most 64. */
    bool acceptsBlocksLongerThanPrepared() const override { return format != HostedPlugin::Format::vst3; }
    int numParameters() const override;
    void setParameter (int index, float normalisedValue) override;
    bool process (const float* const* inputs, float* const* outputs, int numSamples) override;
    void reset() override { plugin->reset(); }
    int hostBypassParameter() const override;
    int latency() override;
    bool toggleEditor() override;
    std::vector<uint8_t> saveState() override;
    bool loadState (const std::vector<uint8_t>& state) override;
    void idle() override;

private:
    HostedPlugin::Format format;
    juce::String error;
    /* Whatever is still held at the end is destroyed in reverse order of declaration: window,
       editor, then plugin. Keep this order, since an editor must not outlive its processor. */
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> editorWindow;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    StressLayout current;
    bool prepared = false;
    const void* entryPoint = nullptr;
    std::vector<AllocationCounter::AddressRange> excused;
};
