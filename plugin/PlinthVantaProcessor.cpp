#include "plugin/PlinthVantaProcessor.h"

#include "plugin/PlinthVantaParameterTexts.h"
#include "plugin/PresetFile.h"
#include "trellis/audio/XmlText.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/audio/SharedConstants.h"

#include <PlinthVantaResources.h>

namespace
{
const juce::String leftHandedMouseKey { "BM-LHMouse" };
const juce::String accelerateGuiKey { "BM-AccelerateGUI" };
const juce::String windowSizeKey { "WindowSize" };
const juce::String brightnessKey { "Brightness" };
const juce::String contrastKey { "Contrast" };
const juce::String animationKey { "Animation" };
const juce::String sidechainSwitchKey { "DisableSidechain" };

const juce::String stateTag { "PlinthVanta_SETTINGS" };
const juce::String stateVersion { "1.2.0" };
const juce::String initPresetName { "/Init.brp" };

const juce::StringArray waveNames { "SINE", "TRIANGLE", "RAMP UP", "RAMP DOWN", "SQUARE",
                                    "SINE UP", "SINE DOWN", "EXP UP", "EXP DOWN", "S&H" };

struct EmbeddedClick
{
    const char* data;
    int size;
};

const std::array<EmbeddedClick, PlinthVantaProcessor::numClicks> embeddedClicks { {
    { PlinthVantaResources::click1_flac, PlinthVantaResources::click1_flacSize },
    { PlinthVantaResources::click2_flac, PlinthVantaResources::click2_flacSize },
    { PlinthVantaResources::click3_flac, PlinthVantaResources::click3_flacSize },
    { PlinthVantaResources::click4_flac, PlinthVantaResources::click4_flacSize },
    { PlinthVantaResources::click5_flac, PlinthVantaResources::click5_flacSize },
    { PlinthVantaResources::click6_flac, PlinthVantaResources::click6_flacSize },
} };
} // namespace

PlinthVantaProcessor::PlinthVantaProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput (TRELLIS_PROTECTED_LITERAL ("Input"), juce::AudioChannelSet::stereo(), true)
                                .withOutput (TRELLIS_PROTECTED_LITERAL ("Output"), juce::AudioChannelSet::stereo(), true)
                                .withInput (TRELLIS_PROTECTED_LITERAL ("Sidechain"), juce::AudioChannelSet::stereo(), false)),
      juce::Thread ("Plinth Vanta" + juce::String (TRELLIS_PROTECTED_LITERAL (" Services"))),
      notifications (trellis::constants::productIdentifier)
{
    setCurrentPresetPath (TRELLIS_PROTECTED_LITERAL ("Init"));

    // a new instance starts with the effect switched in
    bypassState = false;

    if (softBypass.engaged)
        softBypass.switchSoftBypass (false);

    loadGlobalSettings();
    decodeClickSamples();
    createParameters();
    loadInitPreset();
    notifications.checkForNotifications();
}

PlinthVantaProcessor::~PlinthVantaProcessor() = default;

void PlinthVantaProcessor::decodeClickSamples()
{
    for (size_t slot = 0; slot < embeddedClicks.size(); ++slot)
    {
        auto stream = std::make_unique<juce::MemoryInputStream> (embeddedClicks[slot].data,
                                                                 (size_t) embeddedClicks[slot].size, false);
        // the reader takes the stream when it opens; otherwise the stream is deleted here
        if (auto* reader = flacFormat.createReaderFor (stream.get(), true))
        {
            stream.release();
            clickReaders[slot].reset (reader);
        }
    }

    for (size_t slot = 0; slot < embeddedClicks.size(); ++slot)
    {
        auto& buffer = clickBuffers[slot];
        auto* reader = clickReaders[slot].get();
        const auto length = reader != nullptr ? (int) reader->lengthInSamples : 0;

        if (buffer.getNumChannels() != 1 || buffer.getNumSamples() != length)
            buffer.setSize (1, length);

        buffer.clear();

        if (reader != nullptr && length > 0)
            reader->read (&buffer, 0, length, 0, true, false);
    }
}

void PlinthVantaProcessor::createParameters()
{
    using namespace trellis;
    using Texts = PlinthVantaParameterTexts;

    auto callback = [this] (const juce::String& name, float normalised) { onParameterValueChanged (name, normalised); };
    const juce::NormalisableRange<float> unitRange { 0.0f, 1.0f, 0.0f, 1.0f };
    const std::pair<float, float> percent { 0.0f, 1.0f };
    const juce::StringArray offOn { "off", "on" };

    auto add = [this] (auto* parameter)
    {
        addParameter (parameter);
        return parameter;
    };

    lfoRate = add (new TrellisParameterFloat ({ "LFO Rate", 1 }, 0.6666667f, unitRange,
                                              [this] (float v, float n, int m) { return lfoRateToText (v, n, m); },
                                              [this] (const juce::String& t) { return lfoRateFromText (t); },
                                              callback));
    lfoPhase = add (new TrellisParameterFloat ({ "LFO Phase", 1 }, 0.0f, unitRange,
                                               [] (float, float n, int) { return Texts::lfoPhaseText (n); },
                                               [] (const juce::String& t) { return Texts::lfoPhaseValue (t); },
                                               callback));
    lfoWave = add (new TrellisParameterChoice ({ "LFO Wave", 1 }, 0.0f, callback, waveNames));
    lfoSync = add (new TrellisParameterBool ({ "LFO Sync", 1 }, callback, offOn));
    balance = add (new TrellisParameterFloat ({ "Balance", 1 }, 0.5f, callback, percent));
    tremolo = add (new TrellisParameterFloat ({ "Tremolo", 1 }, 1.0f, callback, percent));
    vibrato = add (new TrellisParameterFloat ({ "Vibrato", 1 }, 1.0f, callback, percent));
    panner = add (new TrellisParameterFloat ({ "Panner", 1 }, 0.0f, callback, percent));
    vanta = add (new TrellisParameterBool ({ "Vanta", 1 }, callback, { "Stop", "Start" }));
    vantaSpeed = add (new TrellisParameterFloat ({ "Vanta Speed", 1 }, 0.5f, unitRange,
                                                 [] (float, float n, int) { return Texts::vantaSpeedText (n); },
                                                 [] (const juce::String& t) { return Texts::vantaSpeedValue (t); },
                                                 callback));
    mix = add (new TrellisParameterFloat ({ "Mix", 1 }, 1.0f, callback, percent));
    bypass = add (new TrellisParameterBool ({ "Bypass", 1 }, callback, offOn));
}

bool PlinthVantaProcessor::isSynced() const noexcept
{
    return lfoSync != nullptr && lfoSync->value.load() >= 0.5f;
}

juce::String PlinthVantaProcessor::lfoRateToText (float, float normalisedValue, int) const
{
    return PlinthVantaParameterTexts::lfoRateText (normalisedValue, isSynced());
}

float PlinthVantaProcessor::lfoRateFromText (const juce::String& text) const
{
    return PlinthVantaParameterTexts::lfoRateValue (text, isSynced());
}

void PlinthVantaProcessor::onParameterValueChanged (const juce::String& name, float)
{
    if (name == "LFO Rate")
        armClick();

    dirty.exchange (true);
}

void PlinthVantaProcessor::armClick()
{
    // Two threads may set parameters at once; only one of them draws from the generator and
    // re-arms, the other's change is covered by the click it arms.
    if (armingClick.test_and_set (std::memory_order_acquire))
        return;

    // a playing click restarts with probability 1/4
    const auto restart = ! clickPlaying.load() || (random.nextBool() && random.nextBool());

    if (restart)
    {
        const auto next = clickIndex.load() + 1;
        clickIndex.store (next == numClicks ? 0 : next);
        clickPosition.store (0.0);
        clickSpeedOffset.store (0.5 * (double) random.nextFloat());
        clickPlaying.store (true);
    }

    armingClick.clear (std::memory_order_release);
}

bool PlinthVantaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = channelsOf (layouts.inputBuses, 0);
    const auto mainOut = channelsOf (layouts.outputBuses, 0);
    const auto side = channelsOf (layouts.inputBuses, 1);
    const auto extraOut = channelsOf (layouts.outputBuses, 1);

    if (extraOut > 0)
        return false;

    const auto sideSupported = side >= 0 && side <= 2;

    if (mainIn == 1)
        return (mainOut == 1 || mainOut == 2) && sideSupported;

    if (mainIn == 2)
        return mainOut == 2 && sideSupported;

    return false;
}

void PlinthVantaProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = newSampleRate;
    blockSize = maximumExpectedSamplesPerBlock;
    clickRateRatio = newSampleRate > 0.0 ? 44100.0 / newSampleRate : 1.0;
    clickPlaying.store (false);

    for (auto* parameter : getParameters())
    {
        if (auto* floatParameter = dynamic_cast<trellis::TrellisParameterFloat*> (parameter))
            floatParameter->prepareRamps (newSampleRate);
        else if (auto* boolParameter = dynamic_cast<trellis::TrellisParameterBool*> (parameter))
            boolParameter->prepareRamps (newSampleRate);
    }
}

void PlinthVantaProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

void PlinthVantaProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

juce::AudioProcessorEditor* PlinthVantaProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void PlinthVantaProcessor::loadGlobalSettings()
{
    settings.reloadMakerSettings();
    leftHandedMouse = settings.getMakerBool (leftHandedMouseKey, false);
    accelerateGui = settings.getMakerBool (accelerateGuiKey, false);

    settings.reloadPluginSettings();
    windowSize = juce::jlimit (0.5, 2.0, settings.getPluginDouble (windowSizeKey, 1.0));
    brightness = (float) juce::jlimit (-0.5, 0.5, settings.getPluginDouble (brightnessKey, 0.0));
    contrast = (float) juce::jlimit (-0.5, 0.5, settings.getPluginDouble (contrastKey, 0.0));
    animation.store (settings.getPluginBool (animationKey, true));
    disableSidechain.store (settings.getPluginBool (sidechainSwitchKey, false));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PlinthVantaProcessor::createStateXml()
{
    const juce::ScopedLock lock (getCallbackLock());

    auto state = std::make_unique<juce::XmlElement> (stateTag);

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            state->setAttribute (ranged->getParameterID(), juce::String (ranged->getValue()));

    state->setAttribute ("Version", stateVersion);
    state->setAttribute ("EasterEgg", clickSamplesEnabled.load() ? "1" : "0");
    return state;
}

void PlinthVantaProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = createStateXml();

    {
        const juce::ScopedLock lock (getCallbackLock());

        state->setAttribute ("Preset", getCurrentPresetPath());
        // wraps instead of overflowing after a restored counter at the top of the range
        parameterCounter = (int) ((juce::uint32) parameterCounter + 1u);
        state->setAttribute ("Parameter", parameterCounter);
        state->setAttribute ("ParameterLock", lockedParameterText);
    }

    copyXmlToBinary (*state, destData);
}

void PlinthVantaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = XmlText::parseBinary (data, sizeInBytes);

    if (state == nullptr)
        return;

    {
        const juce::ScopedLock lock (getCallbackLock());

        setCurrentPresetPath (state->getStringAttribute ("Preset"));
        parameterCounter = state->getIntAttribute ("Parameter", 0);

        const auto lockText = state->getStringAttribute ("ParameterLock");
        juce::StringArray names;
        names.addTokens (lockText, "|", "");
        lockedParameterNames = names;
        lockedParameterText = lockText;
    }

    applyStateXml (state.get(), false);
}

bool PlinthVantaProcessor::applyStateXml (const juce::XmlElement* state, bool presetMode)
{
    suspendProcessing (true);

    if (state != nullptr && state->getTagName() == stateTag)
    {
        const juce::ScopedLock lock (getCallbackLock());

        releaseResources();

        for (auto* parameter : getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr)
                continue;

            if (presetMode && (ranged == bypass || lockedParameterNames.contains (ranged->name)))
                continue;

            const auto fallback = (double) ranged->getDefaultValue();
            auto v = state->getDoubleAttribute (ranged->getParameterID(), fallback);

            if (! std::isfinite (v))
                v = fallback;

            // clamped here as well: the on/off class stores what it is given
            const auto value = (float) juce::jlimit (0.0, 1.0, v);

            ranged->beginChangeGesture();
            ranged->setValue (value);
            ranged->sendValueChangedMessageToListeners (value);
            ranged->endChangeGesture();
        }

        clickSamplesEnabled.store (state->getBoolAttribute ("EasterEgg", false));
    }

    suspendProcessing (false);
    return true;
}

//==============================================================================
void PlinthVantaProcessor::loadPresetFile (const juce::File& file)
{
    setCurrentPresetPath (file.getFullPathName());

    if (! PresetFile::passesMarkerTest (file, PresetFile::getPresetMarker()))
        return;

    const auto state = XmlText::parseFile (file);
    applyStateXml (state.get(), true);
}

juce::String PlinthVantaProcessor::savePresetFile (const juce::File& file)
{
    const auto state = createStateXml();
    file.getParentDirectory().createDirectory();

    // a write that failed leaves any older file in place, which must not pass as saved
    const auto written = GlobalSettings::writeElement (*state, file);

    if (written && PresetFile::passesMarkerTest (file, PresetFile::getSavedFileMarker()))
        return {};

    return PresetFile::getSaveErrorText();
}

void PlinthVantaProcessor::copyPresetToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateXml()->toString (GlobalSettings::fileFormat()));
}

void PlinthVantaProcessor::pastePresetFromClipboard()
{
    applyClipboardText (juce::SystemClipboard::getTextFromClipboard());
}

void PlinthVantaProcessor::applyClipboardText (const juce::String& text)
{
    const auto state = XmlText::parse (text);
    applyStateXml (state.get(), false);
}

void PlinthVantaProcessor::loadInitPreset()
{
    const juce::File initPreset (settings.getPresetsFolder().getFullPathName() + initPresetName);

    if (! initPreset.existsAsFile())
    {
        for (auto* parameter : getParameters())
        {
            const auto v = parameter->getDefaultValue();
            parameter->setValue (v);
            parameter->sendValueChangedMessageToListeners (v);
        }

        return;
    }

    loadPresetFile (initPreset);

    for (auto* parameter : getParameters())
    {
        const auto v = juce::jlimit (0.0f, 1.0f, parameter->getValue());

        if (auto* floatParameter = dynamic_cast<trellis::TrellisParameterFloat*> (parameter))
            floatParameter->defaultValue = floatParameter->range.snapToLegalValue (floatParameter->range.convertFrom0to1 (v));
        else if (auto* choiceParameter = dynamic_cast<trellis::TrellisParameterChoice*> (parameter))
            choiceParameter->defaultValue = choiceParameter->range.snapToLegalValue (choiceParameter->range.convertFrom0to1 (v));
        else if (auto* boolParameter = dynamic_cast<trellis::TrellisParameterBool*> (parameter))
            boolParameter->defaultValue = parameter->getValue();
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PlinthVantaProcessor();
}
