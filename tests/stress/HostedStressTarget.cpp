#include "HostedStressTarget.h"
#include "ModuleSymbols.h"

#include "tests/hosting/EditorInHostWindow.h"
#include "tests/support/MessageLoopTestSupport.h"

#include <cstring>

#include <dlfcn.h>

namespace
{
juce::AudioChannelSet setOf (int channels)
{
    return channels == 0 ? juce::AudioChannelSet::disabled()
                         : juce::AudioChannelSet::canonicalChannelSet (channels);
}
} // namespace

HostedStressTarget::HostedStressTarget (HostedPlugin::Format f, const juce::String& path) : format (f)
{
    plugin = HostedPlugin::load (format, path, 44100.0, 512, error);

    if (plugin == nullptr)
        return;

    midi.ensureSize (4096);

    // the file the host opened, found by its entry point
    const auto isVst3 = format == HostedPlugin::Format::vst3;
    const auto file = isVst3 ? path + "/Contents/x86_64-linux/PlinthVanta.so" : path;

    if (auto* handle = dlopen (file.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD))
    {
        entryPoint = dlsym (handle, isVst3 ? "GetPluginFactory" : "VSTPluginMain");
        dlclose (handle);
    }

    // The framework's VST3 client copies each bus's channel mapping, a vector, by value on
    // every block before it calls the processor (juce_VST3Common.h, setUpInputChannels).
    if (isVst3)
        if (const auto range = findFunctionInModule (entryPoint, "_ZN4juce17JuceVST3Component12processAudioIfEEvRN9Steinberg3Vst11ProcessDataE"))
            excused.push_back (*range);
}

HostedStressTarget::~HostedStressTarget()
{
    if (editor != nullptr)
        toggleEditor();
}

std::string HostedStressTarget::name() const
{
    return HostedPlugin::formatName (format).toStdString();
}

std::vector<StressLayout> HostedStressTarget::layouts() const
{
    // a VST2 host sees one fixed set of channels: the main pair and the side-chain pair in
    if (format == HostedPlugin::Format::vst2)
        return { { 2, 2, 2 } };

    std::vector<StressLayout> all;

    for (const auto side : { 0, 1, 2 })
        for (const auto [in, out] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
            all.push_back ({ in, out, side });

    return all;
}

bool HostedStressTarget::prepare (double sampleRate, int maxBlockSize, int capacity, const StressLayout& layout)
{
    if (plugin == nullptr)
        return false;

    // a host may prepare again without releasing; a new layout needs a release first
    const auto sameLayout = layout.mainInputs == current.mainInputs && layout.outputs == current.outputs
                         && layout.sideInputs == current.sideInputs;

    if (prepared && ! sameLayout)
        release();

    if (format == HostedPlugin::Format::vst3 && ! prepared)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses = { setOf (layout.mainInputs), setOf (layout.sideInputs) };
        buses.outputBuses = { setOf (layout.outputs) };

        if (! plugin->setBusesLayout (buses))
            return false;
    }

    if (plugin->getTotalNumInputChannels() != layout.totalInputs() || plugin->getTotalNumOutputChannels() != layout.outputs)
        return false;

    current = layout;
    plugin->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    buffer.setSize (juce::jmax (layout.totalInputs(), layout.outputs), capacity);
    prepared = true;
    return true;
}

void HostedStressTarget::release()
{
    if (prepared)
        plugin->releaseResources();

    prepared = false;
}

int HostedStressTarget::numParameters() const
{
    // the VST3 host's own bypass among them: hosts automate it like the others
    return plugin->getParameters().size();
}

int HostedStressTarget::hostBypassParameter() const
{
    return plugin->getParameters().indexOf (plugin->getBypassParameter());
}

void HostedStressTarget::setParameter (int index, float normalisedValue)
{
    plugin->getParameters()[index]->setValue (normalisedValue);
}

bool HostedStressTarget::process (const float* const* inputs, float* const* outputs, int numSamples)
{
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        if (channel < current.totalInputs())
            std::memcpy (block.getWritePointer (channel), inputs[channel], sizeof (float) * (size_t) numSamples);
        else
            block.clear (channel, 0, numSamples);
    }

    plugin->processBlock (block, midi);
    midi.clear();

    for (int channel = 0; channel < current.outputs; ++channel)
        std::memcpy (outputs[channel], block.getReadPointer (channel), sizeof (float) * (size_t) numSamples);

    return true;
}

int HostedStressTarget::latency()
{
    // the host hears of a new latency through its message loop; a wrong one is a finding
    messageloop::pumpUntil ([this] { return plugin->getLatencySamples() == 3; });
    return plugin->getLatencySamples();
}

bool HostedStressTarget::toggleEditor()
{
    // The host's window and the plug-in's editor live on the message thread, the thread
    // of every call here. (Called from another thread, the framework's hosting takes the
    // message-manager lock, which hosts never do for these calls.)
    if (editor != nullptr)
    {
        EditorInHostWindow::closeHostedEditorSafely();
        editorWindow->clearContentComponent();
        editor.reset();
        editorWindow.reset();
        return true;
    }

    editor.reset (plugin->createEditorIfNeeded());

    if (editor == nullptr)
        return false;

    editorWindow = std::make_unique<juce::DocumentWindow> ("stress host", juce::Colours::darkgrey, 0);
    editorWindow->setContentNonOwned (editor.get(), true);
    editorWindow->setVisible (true);
    return true;
}

std::vector<uint8_t> HostedStressTarget::saveState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto* bytes = static_cast<const uint8_t*> (state.getData());
    return { bytes, bytes + state.getSize() };
}

bool HostedStressTarget::loadState (const std::vector<uint8_t>& state)
{
    plugin->setStateInformation (state.data(), (int) state.size());
    return true;
}

void HostedStressTarget::idle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
