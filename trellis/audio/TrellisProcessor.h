#pragma once

#include "trellis/audio/GlobalSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The in-house framework's base for a product's audio processor.

    Holds what every product needs between the framework's processor and the product: its
    name, the bypass switch, sample rate and block size, the dirty flag that makes the audio
    thread re-read the parameters, the cached host position, the random generator, the
    preset path, the locked-parameter list and the editor settings. The product's audio
    path owns its scratch buffers and the crossfade of its soft bypass.

    juce::AudioProcessor is a virtual base, so the most derived class constructs it with
    its own bus declaration.
*/
class TrellisProcessor : public virtual juce::AudioProcessor
{
public:
    explicit TrellisProcessor (const juce::String& productName);
    ~TrellisProcessor() override;

    /** Engages (true) or releases (false) the soft bypass; a product crossfades its audio
        path in its override. */
    virtual void setSoftBypass (bool engage);

    const juce::String getName() const override { return name; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** Base rule: mono in to mono or stereo out, stereo in to stereo out; other buses unchecked. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Channel count of a bus in a layout; 0 when it does not exist or is disabled. */
    static int channelsOf (const juce::Array<juce::AudioChannelSet>& buses, int index);

    /** The full path of the preset last loaded or saved; replaced as a whole. */
    juce::String getCurrentPresetPath() const;
    void setCurrentPresetPath (const juce::String& newPath);

    bool bypassState = false;

    double windowSize = 1.0;
    float brightness = 0.0f;
    float contrast = 0.0f;
    juce::StringArray lockedParameterNames;
    juce::String lockedParameterText;

    double sampleRate = 44100.0;
    int blockSize = 256;

    std::atomic<bool> dirty { false };
    int editorTimerInterval = 55;
    bool leftHandedMouse = false;
    bool accelerateGui = false;
    int parameterCounter = 0;
    GlobalSettings settings;

    juce::Random random { 1 };
    juce::AudioPlayHead* playHead = nullptr;
    juce::AudioPlayHead::CurrentPositionInfo position;

private:
    const juce::String name;
    std::atomic<std::shared_ptr<const juce::String>> currentPresetPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisProcessor)
};
