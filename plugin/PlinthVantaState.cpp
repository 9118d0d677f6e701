#include "plugin/PlinthVantaState.h"

#include "plugin/PlinthVantaIdentity.h"
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/PresetFile.h"
#include "trellis/audio/BoundedFileReader.h"
#include "trellis/audio/XmlText.h"

#include <charconv>

namespace
{
// the product's name without its blanks: PlinthVanta_SETTINGS
const juce::String stateTag { juce::String (PlinthVantaIdentity::name).removeCharacters (" ") + "_SETTINGS" };
const juce::String initPresetName { "/Init.brp" };

// The shortest text that reads back as the very same float. Six significant digits would
// store a synced rate of 6/18 as 0.333333, which reads back as the next slower division.
juce::String stateValueText (float value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return juce::String (text, (size_t) (end - text));
}
} // namespace

std::unique_ptr<juce::XmlElement> PlinthVantaState::createStateXml()
{
    const juce::ScopedLock lock (processor.getCallbackLock());

    auto state = std::make_unique<juce::XmlElement> (stateTag);

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            state->setAttribute (ranged->getParameterID(), stateValueText (ranged->getValue()));

    state->setAttribute ("Version", PlinthVantaIdentity::version);
    state->setAttribute ("EasterEgg", processor.clickSamplesEnabled.load() ? "1" : "0");
    return state;
}

void PlinthVantaState::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = createStateXml();

    juce::String presetPath, lockText;
    int counter = 0;

    {
        // only copies under the lock (the texts share their storage, nothing is allocated):
        // a CLAP block that finds the lock held is silent, so it is held as briefly as can be
        const juce::ScopedLock lock (processor.getCallbackLock());

        presetPath = processor.getCurrentPresetPath();
        // wraps instead of overflowing after a restored counter at the top of the range
        processor.parameterCounter = (int) ((juce::uint32) processor.parameterCounter + 1u);
        counter = processor.parameterCounter;
        lockText = processor.lockedParameters.text;
    }

    state->setAttribute ("Preset", presetPath);
    state->setAttribute ("Parameter", counter);
    state->setAttribute ("ParameterLock", lockText);

    juce::AudioProcessor::copyXmlToBinary (*state, destData);
}

void PlinthVantaState::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = XmlText::parseBinary (data, sizeInBytes);

    if (state == nullptr)
        return;

    {
        const juce::ScopedLock lock (processor.getCallbackLock());

        processor.setCurrentPresetPath (state->getStringAttribute ("Preset"));
        processor.parameterCounter = XmlText::readInt (state->getStringAttribute ("Parameter"));

        const auto lockText = state->getStringAttribute ("ParameterLock");
        juce::StringArray names;
        names.addTokens (lockText, "|", "");
        processor.lockedParameters.names = names;
        processor.lockedParameters.text = lockText;
    }

    applyStateXml (state.get(), false);
}

bool PlinthVantaState::applyStateXml (const juce::XmlElement* state, bool presetMode)
{
    processor.suspendProcessing (true);

    if (state != nullptr && state->getTagName() == stateTag)
    {
        const juce::ScopedLock lock (processor.getCallbackLock());

        processor.releaseResources();

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr)
                continue;

            if (presetMode && (ranged == processor.bypass || processor.lockedParameters.names.contains (ranged->name)))
                continue;

            const auto fallback = (double) ranged->getDefaultValue();
            const auto& id = ranged->getParameterID();
            auto v = state->hasAttribute (id) ? XmlText::readDouble (state->getStringAttribute (id)) : fallback;

            if (! std::isfinite (v))
                v = fallback;

            // clamped here as well: the on/off class stores what it is given
            const auto value = (float) juce::jlimit (0.0, 1.0, v);

            ranged->beginChangeGesture();
            ranged->setValue (value);
            ranged->sendValueChangedMessageToListeners (value);
            ranged->endChangeGesture();
        }

        // the oscillators take the loaded "Vanta" state at once, without a spin ramp
        processor.engine.setRunState (processor.vanta->isOn());
        processor.clickSamplesEnabled.store (state->getBoolAttribute ("EasterEgg", false));
    }

    processor.suspendProcessing (false);
    return true;
}

void PlinthVantaState::loadPresetFile (const juce::File& file)
{
    processor.setCurrentPresetPath (file.getFullPathName());

    // read once: the file tested is the file parsed
    const auto contents = BoundedFileReader::read (file, PresetFile::maxTextBytes);

    if (! contents.wasRead() || ! PresetFile::passesMarkerTest (contents.data, PresetFile::getPresetMarker()))
        return;

    // a cut file, or one with a zero byte that would cut its text, is applied not at all
    const auto text = BoundedFileReader::decodeText (contents.data);
    const auto state = text.has_value() ? XmlText::parseComplete (*text) : nullptr;
    applyStateXml (state.get(), true);
}

juce::String PlinthVantaState::savePresetFile (const juce::File& file)
{
    const auto state = createStateXml();
    file.getParentDirectory().createDirectory();

    // a write that failed leaves any older file in place, which must not pass as saved
    const auto written = GlobalSettings::writeElement (*state, file);

    if (written && PresetFile::passesMarkerTest (file, PresetFile::getSavedFileMarker()))
        return {};

    return PresetFile::getSaveErrorText();
}

void PlinthVantaState::copyPresetToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateXml()->toString (GlobalSettings::fileFormat()));
}

void PlinthVantaState::pastePresetFromClipboard()
{
    applyClipboardText (juce::SystemClipboard::getTextFromClipboard());
}

void PlinthVantaState::applyClipboardText (const juce::String& text)
{
    // refused before it is parsed, like a preset file of that length
    const auto state = text.getNumBytesAsUTF8() <= PresetFile::maxTextBytes ? XmlText::parseComplete (text) : nullptr;
    applyStateXml (state.get(), false);
}

void PlinthVantaState::loadInitPreset()
{
    const juce::File initPreset (processor.settings.getPresetsFolder().getFullPathName() + initPresetName);

    if (! initPreset.existsAsFile())
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto v = parameter->getDefaultValue();
            parameter->setValue (v);
            parameter->sendValueChangedMessageToListeners (v);
        }

        return;
    }

    loadPresetFile (initPreset);

    for (auto* parameter : processor.getParameters())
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
