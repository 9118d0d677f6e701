#include "plugin/PlinthVantaEngine.h"

#include "plugin/ClickPlayer.h"
#include "plugin/PlinthVantaParameterTexts.h"
#include "plugin/dsp/AddStereoBuffer.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr auto twoPi = juce::MathConstants<double>::twoPi;

float softClip (float x) noexcept
{
    const auto d = (double) x;
    return (float) (d * (1.5 - std::abs (0.5 * d)));
}

/** NaN and infinities become silence. A single one reaching the delay lines, the soft clip
    or the drift would stay in their state and silence the output for good; told apart by
    their bits, so that no optimisation of floating-point checks can drop the test. */
void silenceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));

        if ((bits & 0x7f800000u) == 0x7f800000u)
            samples[i] = 0.0f;
    }
}
} // namespace

PlinthVantaEngine::PlinthVantaEngine()
{
    softBypass.prepareSoftBypass (44100.0, 10.0);

    // the parameters' defaults, for an engine that runs without parameters of its own
    ownBalance.setTarget (0.5f);
    ownTremolo.setTarget (1.0f);
    ownMix.setTarget (1.0f);
}

void PlinthVantaEngine::prepare (double newSampleRate, int maximumBlockSize, bool spinning)
{
    sampleRate = newSampleRate;
    resizeScratchBuffers (maximumBlockSize);

    softBypass.prepareSoftBypass (sampleRate, 20.0);

    mainDrift.prepareDriftModulator (sampleRate);
    mainVibrato.prepareModulatedDelay (sampleRate);
    sideDrift.prepareDriftModulator (sampleRate);
    sideVibrato.prepareModulatedDelay (sampleRate);

    for (auto* spin : spinUnits())
        spin->prepareSpinLfo (sampleRate, spinning);

    vibratoOutput.prepare (sampleRate);
    panOutput.prepare (sampleRate);
    displayLfo.displayFlag = true;

    for (auto* ramp : { &ownBalance, &ownTremolo, &ownMix })
        ramp->prepare (sampleRate);

    // A host's stop and restart (a VST2 resume, a VST3 activation) prepares again: what the
    // delay lines held from before must not play on.
    mainVibrato.clearLines();
    sideVibrato.clearLines();
    dryDelay.clear();
}

void PlinthVantaEngine::resizeScratchBuffers (int numSamples)
{
    for (auto* scratch : { &wetBuffer, &dryBuffer, &sidechainBuffer })
        if (scratch->getNumChannels() != 2 || scratch->getNumSamples() != numSamples)
            scratch->setSize (2, numSamples, false, false, true);
}

void PlinthVantaEngine::reset() noexcept
{
    mainVibrato.clearLines();
    sideVibrato.clearLines();
    dryDelay.clear();

    for (auto* spin : spinUnits())
        spin->resetSpin();

    vibratoOutput.reset();
    panOutput.reset();

    for (auto* scratch : { &wetBuffer, &dryBuffer, &sidechainBuffer })
        scratch->clear();
}

void PlinthVantaEngine::update (const Settings& settings) noexcept
{
    const auto rampTime = 0.01 + 9.99 * (double) (settings.spinSpeed * settings.spinSpeed);

    for (auto* spin : spinUnits())
    {
        spin->rampTime = rampTime;
        spin->retimePhaseGlide();

        if (! settings.synced)
        {
            const auto hz = PlinthVantaParameterTexts::freeRateHz (settings.rate);
            spin->speedTarget = (double) hz <= 0.01 ? 0.0 : (double) hz;

            if (spin == &displayLfo)
                spin->mapDisplayRate();

            spin->setRestPhase ((double) settings.phase * twoPi);
        }

        spin->setLfoWave (settings.wave);

        if (settings.spinning)
            spin->requestStart();
        else
            spin->requestStop();
    }

    tremoloLfo.setLfoAmplitude (settings.tremoloDepth);
    vibratoOutput.setAmplitude (1.0f);
    panOutput.setAmplitude (settings.panDepth);

    const auto depth = (float) (0.5 * (double) settings.vibratoDepth);
    mainVibrato.setModulatedDelayDepth (depth);
    sideVibrato.setModulatedDelayDepth (depth);

    softBypass.switchSoftBypass (settings.bypassed);
}

void PlinthVantaEngine::syncToTransport (const Transport& transport, float rate, float phase) noexcept
{
    const auto index = PlinthVantaParameterTexts::divisionIndex (rate);
    const auto length = juce::isPositiveAndBelow (index, PlinthVantaParameterTexts::numDivisions)
                            ? PlinthVantaParameterTexts::divisionLengthInWholeNotes (index)
                            : 0.125;

    for (auto* spin : spinUnits())
    {
        if (transport.playing)
        {
            const auto offset = (double) phase * twoPi;

            if (spin != &displayLfo && (spin->state == SpinLfo::Running || spin->state == SpinLfo::Stopped))
                spin->syncLfoPhaseToTime (transport.timeInSeconds, offset);
        }

        spin->speedTarget = 1.0 / (length * 240.0 / transport.bpm);

        if (spin == &displayLfo)
            spin->mapDisplayRate();
    }
}

void PlinthVantaEngine::setRunState (bool spinning) noexcept
{
    for (auto* spin : spinUnits())
        spin->setRunState (spinning);
}

void PlinthVantaEngine::processBypassed (const Block& block) noexcept
{
    dryDelay.setDryDelayTarget();
    passMonoInputToSecondOutput (block);
}

void PlinthVantaEngine::passMonoInputToSecondOutput (const Block& block) noexcept
{
    // A mono input on a stereo output leaves the second channel with whatever the host's
    // buffer held (in practice an earlier block, which would repeat); it carries the input.
    if (block.mainInputs == 1 && block.outputs > 1 && block.buffer.getNumChannels() > 1)
        block.buffer.copyFrom (1, 0, block.buffer, 0, 0, block.buffer.getNumSamples());
}

void PlinthVantaEngine::process (const Block& block, ClickPlayer* clicks) noexcept
{
    auto& buffer = block.buffer;
    const auto n = block.numSamples;

    // Where the main input enters: its channels are also the output's, so neither the
    // chain nor a finished bypass passes such samples on.
    for (int c = 0; c < block.mainInputs && c < buffer.getNumChannels(); ++c)
        silenceNonFinite (buffer.getWritePointer (c), n);

    if (softBypass.finished)
    {
        if (! dryBuffer.hasBeenCleared())
            dryBuffer.clear();

        passMonoInputToSecondOutput (block);
        return;
    }

    dryDelay.setDryDelayTarget();

    // main input into the wet buffer, and its delayed copy into the dry buffer
    const auto m = block.mainInputs;
    auto* wetL = wetBuffer.getWritePointer (0);
    auto* wetR = wetBuffer.getWritePointer (1);
    auto* dryL = dryBuffer.getWritePointer (0);
    auto* dryR = dryBuffer.getWritePointer (1);

    if (n > 0)
    {
        if (m == 1)
        {
            juce::FloatVectorOperations::copy (wetL, buffer.getReadPointer (0), n);
            juce::FloatVectorOperations::copy (wetR, buffer.getReadPointer (0), n);
        }
        else if (m == 2)
        {
            juce::FloatVectorOperations::copy (wetL, buffer.getReadPointer (0), n);
            juce::FloatVectorOperations::copy (wetR, buffer.getReadPointer (1), n);
        }

        juce::FloatVectorOperations::copy (dryL, wetL, n);
        juce::FloatVectorOperations::copy (dryR, wetR, n);
    }

    for (int i = 0; i < n; ++i)
        dryDelay.processDryDelay (dryL[i], dryR[i]);

    // side chain, or silence when there is none
    const auto sideChannels = block.sideInputs;

    if (sideChannels == 0 || n == 0)
    {
        if (sideChannels == 0)
            sidechainBuffer.clear();
    }
    else
    {
        const auto first = block.sideChannelOffset;
        sidechainBuffer.copyFrom (0, 0, buffer, first, 0, n);
        sidechainBuffer.copyFrom (1, 0, buffer, sideChannels > 1 ? first + 1 : first, 0, n);

        // in the copy: the host's side-chain channels are input only
        silenceNonFinite (sidechainBuffer.getWritePointer (0), n);
        silenceNonFinite (sidechainBuffer.getWritePointer (1), n);
    }

    auto* sideL = sidechainBuffer.getWritePointer (0);
    auto* sideR = sidechainBuffer.getWritePointer (1);
    auto& balanceRamp = *smoothed.balance;
    auto& tremoloRamp = *smoothed.tremolo;
    auto& mixRamp = *smoothed.mix;

    for (int i = 0; i < n; ++i)
    {
        auto left = wetL[i], right = wetR[i];
        auto sl = sideL[i], sr = sideR[i];

        const auto b = balanceRamp.next();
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

        const auto v = vibratoOutput.next (tremoloLfo);
        mainVibrato.processModulatedDelay (left, right, v);
        sideVibrato.processModulatedDelay (sl, sr, 1.0f - v);

        const auto a = panOutput.next (tremoloLfo);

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

        displayLfo.advanceSpinWithoutOutput();
    }

    if (clicks != nullptr)
        clicks->addTo (wetL, wetR, n);

    // output and mix against the delayed dry copy
    const auto outChannels = juce::jmin (block.outputs, buffer.getNumChannels());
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
            const auto amount = mixRamp.next();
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
