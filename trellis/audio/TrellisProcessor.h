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

    The members are grouped by the thread that owns them: the editor's preferences and the
    settings files belong to the message thread; the locked-parameter list and the save
    counter to whoever holds the callback lock; the dirty flag and the bypass switch are
    atomics shared with the audio thread; sample rate, block size and host position are the
    audio thread's. The preset path is swapped whole, from any thread.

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
    // One program that stands for the plug-in's own state: choosing it changes nothing.
    // It has a name, since hosts list it and validators refuse a program without one.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override { return index == 0 ? juce::String ("Default") : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}

    /** Base rule: mono in to mono or stereo out, stereo in to stereo out; other buses unchecked. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Channel count of a bus in a layout; 0 when it does not exist or is disabled. */
    static int channelsOf (const juce::Array<juce::AudioChannelSet>& buses, int index);

    /** The full path of the preset last loaded or saved; replaced as a whole. */
    juce::String getCurrentPresetPath() const;
    void setCurrentPresetPath (const juce::String& newPath);

    //==============================================================================
    // Who touches what. Each group below has one owner; nothing outside its owner reads or
    // writes it without the hand-over that the group names.

    /** The editor's preferences. Message thread only: the editor reads and writes them, and
        loadGlobalSettings fills them on the constructing thread before any editor exists. */
    struct EditorPreferences
    {
        double windowSize = 1.0;      // editor scale, 0.5 ... 2
        float brightness = 0.0f;      // image brightness offset, -0.5 ... 0.5
        float contrast = 0.0f;        // image contrast offset, -0.5 ... 0.5
        bool leftHandedMouse = false; // maker-wide setting
        bool accelerateGui = false;   // maker-wide setting
        int editorTimerInterval = 55; // ms between the window's control refreshes
    };

    EditorPreferences editorPreferences;

    /** The two settings files, read and written by the constructing thread and then by the
        editor on the message thread. */
    GlobalSettings settings;

    /** The parameters that a preset load leaves alone. Under getCallbackLock(): the editor
        replaces them on the message thread, the state code reads and replaces them on host
        threads, each holding the lock. */
    struct LockedParameterList
    {
        juce::StringArray names;
        juce::String text; // the names joined with "|", as the host state stores them
    };

    LockedParameterList lockedParameters;

    /** Counts the state saves; the state code's, under getCallbackLock(). */
    int parameterCounter = 0;

    /** Switches shared with the audio thread, without a lock. dirty is raised by every
        parameter change on whichever thread makes it and taken by the audio thread (both
        by exchange); bypassState is written by the audio thread's parameter update. */
    std::atomic<bool> dirty { false };
    std::atomic<bool> bypassState { false };

    /** The audio thread's, and prepareToPlay's, which a host never runs beside processing. */
    double sampleRate = 44100.0;
    int blockSize = 256;
    juce::AudioPlayHead* playHead = nullptr;
    juce::AudioPlayHead::CurrentPositionInfo position;

    /** Draws of the value-changed callback, on the thread that changes a parameter. */
    juce::Random random { 1 };

private:
    const juce::String name;
    std::atomic<std::shared_ptr<const juce::String>> currentPresetPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisProcessor)
};
