/*
 * Both directions of text conversion run through function members that the constructor fills from
 * the two labels and translated words. Setting a value stores it, passes it to the ramp and then
 * notifies the callback, so the callback reads the new value. The number stays a float; on and off
 * are decided at 0.5 when it is shown as text.
 */
#include "trellis/audio/TrellisParameterBool.h"

namespace trellis
{

TrellisParameterBool::TrellisParameterBool (const juce::ParameterID& nameAndVersion,
                                            ValueChangedCallback callback,
                                            const juce::StringArray& labels)
    : juce::RangedAudioParameter (makeParameterID (nameAndVersion), nameAndVersion.getParamID()),
      valueChangedCallback (std::move (callback))
{
    const auto offText = labels[0];
    const auto onText = labels[1];

    boolToText = [offText, onText] (bool on, int) { return on ? onText : offText; };

    // The labels are lower-cased because boolFromText lower-cases its input before comparing, so a
    // label with capitals could not match otherwise.
    juce::StringArray onWords { juce::translate ("on"), juce::translate ("yes"), juce::translate ("true"),
                                juce::translate ("enable"), juce::translate ("enabled"), onText.toLowerCase() };
    juce::StringArray offWords { juce::translate ("off"), juce::translate ("no"), juce::translate ("false"),
                                 juce::translate ("disable"), juce::translate ("disabled"), offText.toLowerCase() };

    textToBool = [onWords, offWords] (const juce::String& text) { return boolFromText (text, onWords, offWords); };
}

TrellisParameterBool::~TrellisParameterBool() = default;

bool TrellisParameterBool::boolFromText (const juce::String& text, const juce::StringArray& onWords, const juce::StringArray& offWords)
{
    const auto lower = text.toLowerCase();

    // exact, case-sensitive matches against the lower-cased text
    for (auto& word : onWords)
        if (lower == word)
            return true;

    // The on words were tried first, so a word found in both lists counts as on.
    for (auto& word : offWords)
        if (lower == word)
            return false;

    // Other text is read as a whole number: "2" gives on, while "0" and text without a leading
    // number give off.
    return text.getIntValue() != 0;
}

void TrellisParameterBool::setValue (float newValue)
{
    // stored as set, out-of-range values included; only NaN and infinities are replaced
    newValue = finiteNormalised (newValue);
    value.exchange (newValue);
    valueRamp.setTarget (newValue);

    if (valueChangedCallback)
        valueChangedCallback (getName (50), getValue());
}

juce::String TrellisParameterBool::getText (float normalisedValue, int maximumLength) const
{
    return boolToText (finiteNormalised (normalisedValue) >= 0.5f, maximumLength);
}

float TrellisParameterBool::getValueForText (const juce::String& text) const
{
    return textToBool (text) ? 1.0f : 0.0f;
}

} // namespace trellis
