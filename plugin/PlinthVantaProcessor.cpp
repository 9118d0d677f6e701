/*
 * Runs the plug-in from construction to the last audio block: it loads the settings, builds the
 * parameters, applies the Init preset and then turns each host block into calls on the engine.
 * Parameter changes take a deferred path: the callback raises dirty, and the next processBlock
 * clears it and has updateParameters copy the current values into the engine. prepareToPlay fixes
 * the sample rate and block size that processing relies on, and longer host blocks are cut to that
 * size before processSamples sees them. The editor's switches reach the audio path as atomics,
 * read anew for each stretch of samples.
 */
#include "plugin/PlinthVantaProcessor.h"

#include "plugin/editor/PlinthVantaEditor.h"

#include "plugin/HostTransport.h"
#include "plugin/PlinthVantaBuses.h"
#include "plugin/PlinthVantaConstants.h"
#include "plugin/PlinthVantaIdentity.h"
#include "trellis/audio/MakerSettingsKeys.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/gui/SharedData.h"
#include "trellis/gui/TrellisLookAndFeel.h"

namespace
{
// These are the keys in the settings file, shared by loadGlobalSettings and saveGuiSettings; after
// a rename, a value stored under the old key would no longer be found and the default would apply.
const juce::String windowSizeKey { "WindowSize" };
const juce::String brightnessKey { "Brightness" };
const juce::String contrastKey { "Contrast" };
const juce::String animationKey { "Animation" };
const juce::String sidechainSwitchKey { "DisableSidechain" };
} // namespace

juce::AudioProcessor::BusesProperties PlinthVantaProcessor::buses()
{
    // The order counts: blockOf addresses the side-chain as input bus 1, so it has to stay the
    // second input declared. It starts disabled, so it has no channels until the host enables it.
    return BusesProperties()
        .withInput (TRELLIS_PROTECTED_LITERAL ("Input"), juce::AudioChannelSet::stereo(), true)
        .withOutput (TRELLIS_PROTECTED_LITERAL ("Output"), juce::AudioChannelSet::stereo(), true)
        .withInput (TRELLIS_PROTECTED_LITERAL ("Sidechain"), juce::AudioChannelSet::stereo(), false);
}

PlinthVantaProcessor::PlinthVantaProcessor()
    : juce::AudioProcessor (buses()),
      TrellisProcessor (PlinthVantaIdentity::name),
      juce::Thread (PlinthVantaIdentity::name + juce::String (TRELLIS_PROTECTED_LITERAL (" Services"))),
      notifications (PlinthVantaConstants::productIdentifier, PlinthVantaIdentity::version),
      imageStore (SharedData::getInstance())
{
    // This name stays when there is no Init file; otherwise loadInitPreset replaces it with the
    // file's full path.
    setCurrentPresetPath (TRELLIS_PROTECTED_LITERAL ("Init"));

    // a new instance starts with the effect switched in
    bypassState = false;

    if (engine.softBypass.engaged)
        engine.softBypass.switchSoftBypass (false);

    loadGlobalSettings();
    lookAndFeel = std::make_unique<trellis::TrellisLookAndFeel>();
    clicks.decodeEmbeddedClicks();
    // The parameter pointers are null until this call, and the ramp binding and the preset load
    // below work on the parameters, so neither can move above it.
    createParameters (*this, [this] (const juce::String& name, float normalised) { onParameterValueChanged (name, normalised); });
    engine.bindSmoothedValues ({ &balance->valueRamp, &tremolo->valueRamp, &mix->valueRamp });
    loadInitPreset();
    notifications.checkForNotifications();
}

PlinthVantaProcessor::~PlinthVantaProcessor() = default;

void PlinthVantaProcessor::onParameterValueChanged (const juce::String& name, float)
{
    if (name == "LFO Rate")
        clicks.arm (random);

    // Only a flag is raised here, so several changes between two blocks cost a single
    // updateParameters call.
    dirty.exchange (true);
}

bool PlinthVantaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return PlinthVantaBuses::isLayoutSupported (layouts);
}

void PlinthVantaProcessor::setSoftBypass (bool engage)
{
    TrellisProcessor::setSoftBypass (engage);
    engine.softBypass.switchSoftBypass (engage);
}

void PlinthVantaProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // Unusable host values fall back to 44100 and 256. A blockSize of 0 would also keep the
    // splitting loop in processBlock from ever advancing.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : 256;

    // Float and on/off parameters get their ramps set for the new rate; the choice parameter
    // matches neither cast and is passed over.
    for (auto* parameter : getParameters())
    {
        if (auto* floatParameter = dynamic_cast<trellis::TrellisParameterFloat*> (parameter))
            floatParameter->prepareRamps (sampleRate);
        else if (auto* boolParameter = dynamic_cast<trellis::TrellisParameterBool*> (parameter))
            boolParameter->prepareRamps (sampleRate);
    }

    // The "Vanta" switch is read with the same 0.5 threshold as in updateParameters, so
    // preparation and the update that follows agree on whether the engine spins.
    engine.prepare (sampleRate, blockSize, vanta->value.load() >= 0.5f);
    displayPhase.store (engine.getDisplayPhase(), std::memory_order_relaxed);
    clicks.prepare (sampleRate);

    // the engine's preparation has put every unit in its starting state already
    updateParameters();
    dirty.exchange (false);
}

void PlinthVantaProcessor::resizeScratchBuffers (int numSamples)
{
    engine.resizeScratchBuffers (numSamples);
}

void PlinthVantaProcessor::updateParameters()
{
    PlinthVantaEngine::Settings settings;
    settings.rate = lfoRate->getValue();
    settings.phase = lfoPhase->getValue();
    // The choice is held as a float, so it is rounded rather than truncated: 1.9999 gives 2, where
    // a plain cast would give 1.
    settings.wave = (int) std::lrint (lfoWave->value.load());
    settings.synced = lfoSync->value.load() >= 0.5f;
    settings.spinSpeed = vantaSpeed->getValue();
    settings.spinning = vanta->value.load() >= 0.5f;
    settings.tremoloDepth = tremolo->getValue();
    settings.vibratoDepth = vibrato->getValue();
    settings.panDepth = panner->getValue();
    settings.bypassed = bypass->value.load() < 0.5f;

    engine.update (settings);
    // The base class is named explicitly because this class's override would also switch
    // engine.softBypass, while the engine has just been given the bypass state in settings.
    TrellisProcessor::setSoftBypass (settings.bypassed);
}

void PlinthVantaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The flag is cleared before the parameters are read, so a change that arrives during the
    // update raises it again and is picked up by the next block.
    if (dirty.exchange (false))
        updateParameters();

    playHead = getPlayHead();
    const auto transport = HostTransport::read (playHead, position);

    // While synced, rate and phase go to the engine with the transport on every host block, dirty
    // or not. The parts of a split block share this one call.
    if (lfoSync->value.load() >= 0.5f)
        engine.syncToTransport (transport, lfoRate->getValue(), lfoPhase->getValue());

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= blockSize)
    {
        processSamples (buffer, numSamples);
        return;
    }

    // a host block longer than prepared runs in parts that fit the scratch buffers
    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The part refers to the host's own samples, so processing stays in place. With a
        // blockSize of 256, a block of 600 runs as 256, 256 and 88.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                       start, juce::jmin (blockSize, numSamples - start));
        processSamples (part, part.getNumSamples());
    }
}

void PlinthVantaProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The bypassed path reports the same latency as the active one, so the host's delay
    // compensation need not change between them.
    if (getLatencySamples() != latencySamples)
        setLatencySamples (latencySamples);

    engine.processBypassed (blockOf (buffer, buffer.getNumSamples()));
}

PlinthVantaEngine::Block PlinthVantaProcessor::blockOf (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept
{
    PlinthVantaEngine::Block block { buffer, numSamples };
    block.mainInputs = getMainBusNumInputChannels();
    block.outputs = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels());
    // No side-chain channels are reported when the layout has no second input bus or the user's
    // switch turns it off; a disabled bus also counts 0 channels.
    block.sideInputs = getBusCount (true) < 2 || disableSidechain.load() ? 0 : getChannelCountOfBus (true, 1);
    // The side-chain follows the main input in the shared buffer: behind a stereo main input it
    // starts at channel 2.
    block.sideChannelOffset = block.sideInputs > 0 ? getChannelIndexInProcessBlockBuffer (true, 1, 0) : 0;
    return block;
}

void PlinthVantaProcessor::processSamples (juce::AudioBuffer<float>& buffer, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;

    if (! engine.isBypassFinished() && getLatencySamples() != latencySamples)
        setLatencySamples (latencySamples);

    engine.process (blockOf (buffer, numSamples), clickSamplesEnabled.load() ? &clicks : nullptr);
    // Relaxed order is enough, since the editor reads this one number and no other data depends on
    // it.
    displayPhase.store (engine.getDisplayPhase(), std::memory_order_relaxed);
}

juce::AudioProcessorEditor* PlinthVantaProcessor::createEditor()
{
    return new PlinthVantaEditor (*this);
}

void PlinthVantaProcessor::loadGlobalSettings()
{
    auto& preferences = editorPreferences;

    settings.reloadMakerSettings();
    preferences.leftHandedMouse = settings.getMakerBool (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::leftHandedMouse), false);
    preferences.accelerateGui = settings.getMakerBool (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::accelerateGui), false);

    settings.reloadPluginSettings();
    // Values from the file are clamped, so an edited or damaged entry cannot push the editor out
    // of range: a window size of 5 becomes 2.
    preferences.windowSize = juce::jlimit (0.5, 2.0, settings.getPluginDouble (windowSizeKey, 1.0));
    preferences.brightness = (float) juce::jlimit (-0.5, 0.5, settings.getPluginDouble (brightnessKey, 0.0));
    preferences.contrast = (float) juce::jlimit (-0.5, 0.5, settings.getPluginDouble (contrastKey, 0.0));

    // Without a callback the store re-renders here, before the constructor goes on.
    if (preferences.brightness != 0.0f || preferences.contrast != 0.0f)
        imageStore->applyBrightnessContrast (preferences.brightness, preferences.contrast, nullptr);

    animation.store (settings.getPluginBool (animationKey, true));
    disableSidechain.store (settings.getPluginBool (sidechainSwitchKey, false));
}

bool PlinthVantaProcessor::saveGuiSettings()
{
    const auto& preferences = editorPreferences;

    // other instances may have written the file since it was read
    settings.reloadPluginSettings();
    // After the fresh read only these five keys are replaced, so other entries in the file
    // survive; for these five the last instance to save wins.
    settings.setPluginDouble (windowSizeKey, juce::jlimit (0.5, 2.0, preferences.windowSize));
    settings.setPluginDouble (brightnessKey, (double) preferences.brightness);
    settings.setPluginDouble (contrastKey, (double) preferences.contrast);
    settings.setPluginInt (animationKey, animation.load() ? 1 : 0);
    settings.setPluginInt (sidechainSwitchKey, disableSidechain.load() ? 1 : 0);
    return settings.savePluginSettings();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's format wrappers call this factory for each instance and own the object it returns.
    return new PlinthVantaProcessor();
}
