#include "plugin/PlinthVantaProcessor.h"

#include "plugin/PlinthVantaParameterTexts.h"
#include "plugin/PresetFile.h"
#include "trellis/audio/XmlText.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/audio/SharedConstants.h"

#include "plugin/AddStereoBuffer.h"

#include <PlinthVantaResources.h>

#include <charconv>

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

// The shortest text that reads back as the very same float. Six significant digits would
// store a synced rate of 6/18 as 0.333333, which reads back as the next slower division.
juce::String stateValueText (float value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return juce::String (text, (size_t) (end - text));
}

float softClip (float x) noexcept
{
    const auto d = (double) x;
    return (float) (d * (1.5 - std::abs (0.5 * d)));
}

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

std::unique_ptr<juce::AudioFormatReader> PlinthVantaProcessor::openClickReader (juce::AudioFormat& format,
                                                                                const void* data, size_t size)
{
    auto stream = std::make_unique<juce::MemoryInputStream> (data, size, false);

    // The reader takes the stream when it opens. Told to delete the stream on failure, the
    // format would do so too, so the stream stays ours until then.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.get(), false));

    if (reader != nullptr)
        stream.release();

    return reader;
}

void PlinthVantaProcessor::decodeClickSamples()
{
    for (size_t slot = 0; slot < embeddedClicks.size(); ++slot)
        clickReaders[slot] = openClickReader (flacFormat, embeddedClicks[slot].data, (size_t) embeddedClicks[slot].size);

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
        clickArms.fetch_add (1, std::memory_order_release);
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
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : 256;

    resizeScratchBuffers (blockSize);

    for (auto* parameter : getParameters())
    {
        if (auto* floatParameter = dynamic_cast<trellis::TrellisParameterFloat*> (parameter))
            floatParameter->prepareRamps (sampleRate);
        else if (auto* boolParameter = dynamic_cast<trellis::TrellisParameterBool*> (parameter))
            boolParameter->prepareRamps (sampleRate);
    }

    softBypass.prepareSoftBypass (sampleRate, 20.0);

    mainDrift.prepareDriftModulator (sampleRate);
    mainVibrato.prepareModulatedDelay (sampleRate);
    sideDrift.prepareDriftModulator (sampleRate);
    sideVibrato.prepareModulatedDelay (sampleRate);

    const auto running = vanta->value.load() >= 0.5f;

    for (auto* spin : spinUnits())
        spin->prepareSpinLfo (sampleRate, running);

    displayLfo.displayFlag = true;
    displayPhase.store (displayLfo.rampValue, std::memory_order_relaxed);

    clickPlaying.store (false);
    clickArmsSeen = clickArms.load (std::memory_order_acquire);
    clickRateRatio = 44100.0 / sampleRate;

    updateParameters();
    reset();
    dirty.exchange (false);
}

void PlinthVantaProcessor::resizeScratchBuffers (int numSamples)
{
    for (auto* scratch : { &wetBuffer, &dryBuffer, &sidechainBuffer })
        if (scratch->getNumChannels() != 2 || scratch->getNumSamples() != numSamples)
            scratch->setSize (2, numSamples, false, false, true);
}

void PlinthVantaProcessor::updateParameters()
{
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;

    const auto speed = vantaSpeed->getValue();
    const auto rampTime = 0.01 + 9.99 * (double) (speed * speed);
    const auto free = lfoSync->value.load() < 0.5f;
    const auto wave = (int) std::lrint (lfoWave->value.load());
    const auto start = vanta->value.load() >= 0.5f;

    for (auto* spin : spinUnits())
    {
        spin->rampTime = rampTime;
        spin->retimePhaseGlide();

        if (free)
        {
            const auto hz = PlinthVantaParameterTexts::freeRateHz (lfoRate->getValue());
            spin->speedTarget = (double) hz <= 0.01 ? 0.0 : (double) hz;

            if (spin == &displayLfo)
                spin->mapDisplayRate();

            spin->setRestPhase ((double) lfoPhase->getValue() * twoPi);
        }

        spin->setLfoWave (wave);

        if (start)
            spin->requestStart();
        else
            spin->requestStop();
    }

    tremoloLfo.setLfoAmplitude (tremolo->getValue());
    vibratoLfo.setLfoAmplitude (1.0f);
    panLfo.setLfoAmplitude (panner->getValue());

    const auto depth = (float) (0.5 * (double) vibrato->getValue());
    mainVibrato.setModulatedDelayDepth (depth);
    sideVibrato.setModulatedDelayDepth (depth);

    setSoftBypass (bypass->value.load() < 0.5f);
}

void PlinthVantaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (dirty.exchange (false))
        updateParameters();

    playHead = getPlayHead();

    // the framework's record form keeps the last values when the host gives no position
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    if (playHead != nullptr)
        playHead->getCurrentPosition (position);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    const auto bpm = position.bpm > 0.0 ? position.bpm : 120.0;

    if (lfoSync->value.load() >= 0.5f)
    {
        const auto index = PlinthVantaParameterTexts::divisionIndex (lfoRate->getValue());
        const auto length = juce::isPositiveAndBelow (index, PlinthVantaParameterTexts::numDivisions)
                                ? PlinthVantaParameterTexts::divisionLengthInWholeNotes (index)
                                : 0.125;

        for (auto* spin : spinUnits())
        {
            if (position.isPlaying)
            {
                const auto offset = (double) lfoPhase->getValue() * juce::MathConstants<double>::twoPi;

                if (spin != &displayLfo && (spin->state == SpinLfo::Running || spin->state == SpinLfo::Stopped))
                    spin->syncLfoPhaseToTime (position.timeInSeconds, offset);
            }

            spin->speedTarget = 1.0 / (length * 240.0 / bpm);

            if (spin == &displayLfo)
                spin->mapDisplayRate();
        }
    }

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= blockSize)
    {
        processSamples (buffer, numSamples);
        return;
    }

    // a host block longer than prepared runs in parts that fit the scratch buffers
    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                       start, juce::jmin (blockSize, numSamples - start));
        processSamples (part, part.getNumSamples());
    }
}

void PlinthVantaProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (getLatencySamples() != latencySamples)
        setLatencySamples (latencySamples);

    dryDelay.setDryDelayTarget();
    passMonoInputToSecondOutput (buffer);
}

void PlinthVantaProcessor::passMonoInputToSecondOutput (juce::AudioBuffer<float>& buffer) noexcept
{
    // A mono input on a stereo output leaves the second channel with whatever the host's
    // buffer held (in practice an earlier block, which would repeat); it carries the input.
    if (getMainBusNumInputChannels() == 1 && getMainBusNumOutputChannels() > 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void PlinthVantaProcessor::processSamples (juce::AudioBuffer<float>& buffer, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;
    const auto n = numSamples;

    if (softBypass.finished)
    {
        if (! dryBuffer.hasBeenCleared())
            dryBuffer.clear();

        passMonoInputToSecondOutput (buffer);
        return;
    }

    if (getLatencySamples() != latencySamples)
        setLatencySamples (latencySamples);

    dryDelay.setDryDelayTarget();

    // main input into the wet buffer, and its delayed copy into the dry buffer
    const auto mainIn = getBusBuffer (buffer, true, 0);
    const auto m = mainIn.getNumChannels();
    auto* wetL = wetBuffer.getWritePointer (0);
    auto* wetR = wetBuffer.getWritePointer (1);
    auto* dryL = dryBuffer.getWritePointer (0);
    auto* dryR = dryBuffer.getWritePointer (1);

    if (n > 0)
    {
        if (m == 1)
        {
            juce::FloatVectorOperations::copy (wetL, mainIn.getReadPointer (0), n);
            juce::FloatVectorOperations::copy (wetR, mainIn.getReadPointer (0), n);
        }
        else if (m == 2)
        {
            juce::FloatVectorOperations::copy (wetL, mainIn.getReadPointer (0), n);
            juce::FloatVectorOperations::copy (wetR, mainIn.getReadPointer (1), n);
        }

        juce::FloatVectorOperations::copy (dryL, wetL, n);
        juce::FloatVectorOperations::copy (dryR, wetR, n);
    }

    for (int i = 0; i < n; ++i)
        dryDelay.processDryDelay (dryL[i], dryR[i]);

    // side chain, or silence when there is none
    const auto sideChannels = getBusCount (true) < 2 || disableSidechain.load()
                                  ? 0
                                  : getChannelCountOfBus (true, 1);

    if (sideChannels == 0 || n == 0)
    {
        if (sideChannels == 0)
            sidechainBuffer.clear();
    }
    else
    {
        const auto sideIn = getBusBuffer (buffer, true, 1);
        sidechainBuffer.copyFrom (0, 0, sideIn, 0, 0, n);
        sidechainBuffer.copyFrom (1, 0, sideIn, sideChannels > 1 ? 1 : 0, 0, n);
    }

    auto* sideL = sidechainBuffer.getWritePointer (0);
    auto* sideR = sidechainBuffer.getWritePointer (1);
    auto& tremoloRamp = tremolo->valueRamp;
    const auto shareShapes = shareOscillatorWork && vibratoLfo.runsInLockstepWith (tremoloLfo)
                          && panLfo.runsInLockstepWith (tremoloLfo);
    ++processedBlocks;
    sharedShapeBlocks += shareShapes ? 1u : 0u;

    for (int i = 0; i < n; ++i)
    {
        auto left = wetL[i], right = wetR[i];
        auto sl = sideL[i], sr = sideR[i];

        const auto b = balance->nextSmoothedValue();
        const auto gainMain = b < 0.5f ? 1.0f : 2.0f * (1.0f - b);
        const auto gainSide = b > 0.5f ? 1.0f : 2.0f * b;
        left *= gainMain;
        right *= gainMain;
        sl *= gainSide;
        sr *= gainSide;

        const auto o = tremoloLfo.nextSpinValue();
        const auto t = tremoloRamp.next();
        const auto k = (1.0f - t) * 0.5f + 1.0f;
        left *= k * o;
        right *= k * o;

        left = softClip (left);
        right = softClip (right);
        mainDrift.processDriftModulator (left, right);
        left = juce::jlimit (-1.0f, 1.0f, left * mainDrift.gain);
        right = juce::jlimit (-1.0f, 1.0f, right * mainDrift.gain);

        const auto tSide = tremoloRamp.state().current;
        const auto kSide = (1.0f - tSide) * 0.5f + 1.0f;
        sl *= kSide * (1.0f - o);
        sr *= kSide * (1.0f - o);
        sl = softClip (sl);
        sr = softClip (sr);
        sideDrift.processDriftModulator (sl, sr);
        sl = juce::jlimit (-1.0f, 1.0f, sl * sideDrift.gain);
        sr = juce::jlimit (-1.0f, 1.0f, sr * sideDrift.gain);

        const auto v = shareShapes ? vibratoLfo.nextSpinValueSharing (tremoloLfo) : vibratoLfo.nextSpinValue();
        mainVibrato.processModulatedDelay (left, right, v);
        sideVibrato.processModulatedDelay (sl, sr, 1.0f - v);

        const auto a = shareShapes ? panLfo.nextSpinValueSharing (tremoloLfo) : panLfo.nextSpinValue();

        if (a < 0.5f)
            right *= 2.0f * a;
        else
            left *= 2.0f * (1.0f - a);

        const auto aSide = 1.0f - a;

        if (aSide < 0.5f)
            sr *= 2.0f * aSide;
        else
            sl *= 2.0f * (1.0f - aSide);

        wetL[i] = left + sl;
        wetR[i] = right + sr;

        if (shareOscillatorWork)
            displayLfo.advanceSpinWithoutOutput();
        else
            displayLfo.nextSpinValue();
    }

    displayPhase.store (displayLfo.rampValue, std::memory_order_relaxed);

    addClick (wetL, wetR, n);

    // output and mix against the delayed dry copy
    const auto outChannels = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels());
    auto* outL = buffer.getWritePointer (0);

    if (m == 1 || m == 2)
    {
        // a mono input on a stereo output carries the processed second channel too
        auto* outR = outChannels > 1 ? buffer.getWritePointer (1) : nullptr;

        if (n > 0)
        {
            juce::FloatVectorOperations::copy (outL, wetL, n);

            if (outR != nullptr)
                juce::FloatVectorOperations::copy (outR, wetR, n);
        }

        for (int i = 0; i < n; ++i)
        {
            const auto amount = mix->nextSmoothedValue();
            outL[i] = (outL[i] - dryL[i]) * amount + dryL[i];

            if (outR != nullptr)
                outR[i] = (outR[i] - dryR[i]) * amount + dryR[i];
        }
    }

    // bypass crossfade
    if (softBypass.engaged)
    {
        if (softBypass.wetOut.hasEnded() && softBypass.dryIn.hasEnded())
        {
            buffer.applyGain (0.0f);
            addStereoBuffer (buffer, dryBuffer, n);
            softBypass.finished = true;
        }
        else
        {
            softBypass.wetOut.applyGainRamp (buffer, n);
            softBypass.dryIn.applyGainRamp (dryBuffer, n);
            addStereoBuffer (buffer, dryBuffer, n);
        }
    }
    else if (! (softBypass.wetIn.hasEnded() && softBypass.dryOut.hasEnded()))
    {
        softBypass.wetIn.applyGainRamp (buffer, n);
        softBypass.dryOut.applyGainRamp (dryBuffer, n);
        addStereoBuffer (buffer, dryBuffer, n);
    }
}

void PlinthVantaProcessor::addClick (float* left, float* right, int numSamples) noexcept
{
    if (! clickSamplesEnabled.load())
        return;

    // a click armed since the last block starts from its beginning
    const auto arms = clickArms.load (std::memory_order_acquire);
    const auto restarted = arms != clickArmsSeen;
    clickArmsSeen = arms;

    if (! restarted && ! clickPlaying.load())
        return;

    const auto& click = clickBuffers[(size_t) juce::jlimit (0, numClicks - 1, clickIndex.load())];
    const auto length = click.getNumChannels() > 0 ? click.getNumSamples() : 0;
    const auto* samples = length > 0 ? click.getReadPointer (0) : nullptr;
    const auto speedOffset = clickSpeedOffset.load();
    const auto gain = 0.49 - 0.5 * speedOffset;
    auto readPosition = restarted ? 0.0 : clickPosition.load();
    auto playing = true;

    for (int i = 0; i < numSamples && playing; ++i)
    {
        const auto j = (int) readPosition;

        if (j + 1 >= length)
        {
            playing = false;
            break;
        }

        const auto f = (float) (readPosition - j);
        const auto s = (float) ((double) samples[j] * (1.0 - (double) f) + (double) samples[j + 1] * (double) f);
        const auto g = (float) ((double) s * gain);
        left[i] += g;
        right[i] += g;

        readPosition = readPosition + speedOffset + clickRateRatio;

        if (readPosition >= (double) length)
            playing = false;
    }

    clickPosition.store (readPosition);

    if (! playing)
        clickPlaying.store (false);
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
            state->setAttribute (ranged->getParameterID(), stateValueText (ranged->getValue()));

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
        parameterCounter = XmlText::readInt (state->getStringAttribute ("Parameter"));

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
        const auto running = vanta->isOn();

        for (auto* unit : spinUnits())
            unit->setRunState (running);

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
