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
    // without a branch, so that the loop runs vectorised
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        const auto finite = (bits & 0x7f800000u) != 0x7f800000u;
        bits = finite ? bits : 0u;
        std::memcpy (samples + i, &bits, sizeof (bits));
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

    if (controls.getNumChannels() != numControls || controls.getNumSamples() != numSamples)
        controls.setSize (numControls, numSamples, false, false, true);

    driftGains.resize ((size_t) juce::jmax (0, numSamples));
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

void PlinthVantaEngine::fillControls (int numSamples) noexcept
{
    // the tremolo's oscillator, whose further outputs are the vibrato's and the pan's
    auto* o = controls.getWritePointer (tremoloWave);
    auto* v = controls.getWritePointer (vibratoWave);
    auto* a = controls.getWritePointer (panWave);
    tremoloLfo.processBlock (o, { { vibratoOutput, v }, { panOutput, a } }, numSamples);
    displayLfo.advanceBlockWithoutOutput (numSamples);

    auto* b = controls.getWritePointer (balanceValue);
    auto* t = controls.getWritePointer (tremoloValue);
    auto* tSide = controls.getWritePointer (tremoloCurrent);
    auto& balanceRamp = *smoothed.balance;
    auto& tremoloRamp = *smoothed.tremolo;

    // a ramp that has arrived gives its target and stands still
    balanceRamp.sync();
    tremoloRamp.sync();

    if (balanceRamp.state().isGliding())
    {
        for (int i = 0; i < numSamples; ++i)
            b[i] = balanceRamp.next();
    }
    else
    {
        juce::FloatVectorOperations::fill (b, balanceRamp.state().target, numSamples);
    }

    if (tremoloRamp.state().isGliding())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            t[i] = tremoloRamp.next();
            tSide[i] = tremoloRamp.state().current;
        }
    }
    else
    {
        juce::FloatVectorOperations::fill (t, tremoloRamp.state().target, numSamples);
        juce::FloatVectorOperations::fill (tSide, tremoloRamp.state().current, numSamples);
    }

    // the vibrato sweeps the side path the other way
    auto* vSide = controls.getWritePointer (sideVibratoWave);

    for (int i = 0; i < numSamples; ++i)
        vSide[i] = 1.0f - v[i];

    mainVibrato.fillReadPositions (v, controls.getWritePointer (mainDelayPosition), numSamples);
    sideVibrato.fillReadPositions (vSide, controls.getWritePointer (sideDelayPosition), numSamples);

    DriftModulator::fillGains (mainDrift.modulator, sideDrift.modulator, driftGains.data(), numSamples);

    auto* mainLeft = controls.getWritePointer (mainDriftLeft);
    auto* mainRight = controls.getWritePointer (mainDriftRight);
    auto* sideLeft = controls.getWritePointer (sideDriftLeft);
    auto* sideRight = controls.getWritePointer (sideDriftRight);

    for (int i = 0; i < numSamples; ++i)
    {
        mainLeft[i] = driftGains[(size_t) i].lane0();
        mainRight[i] = driftGains[(size_t) i].lane1();
        sideLeft[i] = driftGains[(size_t) i].lane2();
        sideRight[i] = driftGains[(size_t) i].lane3();
    }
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
    const auto room = wetBuffer.getNumSamples();

    if (block.numSamples > room && room > 0)
    {
        // longer than prepared: in parts that fit the scratch buffers
        for (int start = 0; start < block.numSamples; start += room)
        {
            juce::AudioBuffer<float> part (block.buffer.getArrayOfWritePointers(), block.buffer.getNumChannels(),
                                           start, juce::jmin (room, block.numSamples - start));
            processPart (Block { part, part.getNumSamples(), block.mainInputs, block.sideInputs,
                                 block.sideChannelOffset, block.outputs },
                         clicks);
        }

        return;
    }

    processPart (block, clicks);
}

void PlinthVantaEngine::processPart (const Block& block, ClickPlayer* clicks) noexcept
{
    auto& buffer = block.buffer;
    const auto n = juce::jmin (block.numSamples, wetBuffer.getNumSamples());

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

    dryDelay.processDryDelay (dryL, dryR, n);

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
    fillControls (n);

    const auto* o = controls.getReadPointer (tremoloWave);
    const auto* a = controls.getReadPointer (panWave);
    const auto* mainPositions = controls.getReadPointer (mainDelayPosition);
    const auto* sidePositions = controls.getReadPointer (sideDelayPosition);
    const auto* b = controls.getReadPointer (balanceValue);
    const auto* t = controls.getReadPointer (tremoloValue);
    const auto* tSide = controls.getReadPointer (tremoloCurrent);

    // the main path: balance, tremolo, soft clip, drift, hard clip, vibrato, pan
    {
        const auto* driftLeft = controls.getReadPointer (mainDriftLeft);
        const auto* driftRight = controls.getReadPointer (mainDriftRight);
        const auto pathGain = mainDrift.gain;
        const auto driftGain = mainDrift.modulator.gain;

        for (int i = 0; i < n; ++i)
        {
            const auto gainMain = b[i] < 0.5f ? 1.0f : 2.0f * (1.0f - b[i]);
            auto left = wetL[i] * gainMain;
            auto right = wetR[i] * gainMain;

            const auto k = (1.0f - t[i]) * 0.5f + 1.0f;
            left *= k * o[i];
            right *= k * o[i];

            left = softClip (left) * driftLeft[i] * driftGain;
            right = softClip (right) * driftRight[i] * driftGain;
            left = juce::jlimit (-1.0f, 1.0f, left * pathGain);
            right = juce::jlimit (-1.0f, 1.0f, right * pathGain);

            mainVibrato.processAtReadPosition (left, right, mainPositions[i]);

            if (a[i] < 0.5f)
                right *= 2.0f * a[i];
            else
                left *= 2.0f * (1.0f - a[i]);

            wetL[i] = left;
            wetR[i] = right;
        }
    }

    // the side path, in mirror image: the tremolo's other half, the vibrato swept the other
    // way, the pan mirrored
    {
        const auto* driftLeft = controls.getReadPointer (sideDriftLeft);
        const auto* driftRight = controls.getReadPointer (sideDriftRight);
        const auto pathGain = sideDrift.gain;
        const auto driftGain = sideDrift.modulator.gain;

        for (int i = 0; i < n; ++i)
        {
            const auto gainSide = b[i] > 0.5f ? 1.0f : 2.0f * b[i];
            auto sl = sideL[i] * gainSide;
            auto sr = sideR[i] * gainSide;

            const auto kSide = (1.0f - tSide[i]) * 0.5f + 1.0f;
            sl *= kSide * (1.0f - o[i]);
            sr *= kSide * (1.0f - o[i]);

            sl = softClip (sl) * driftLeft[i] * driftGain;
            sr = softClip (sr) * driftRight[i] * driftGain;
            sl = juce::jlimit (-1.0f, 1.0f, sl * pathGain);
            sr = juce::jlimit (-1.0f, 1.0f, sr * pathGain);

            sideVibrato.processAtReadPosition (sl, sr, sidePositions[i]);

            const auto aSide = 1.0f - a[i];

            if (aSide < 0.5f)
                sr *= 2.0f * aSide;
            else
                sl *= 2.0f * (1.0f - aSide);

            wetL[i] += sl;
            wetR[i] += sr;
        }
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

        auto& mixRamp = *smoothed.mix;
        mixRamp.sync();

        if (mixRamp.state().isGliding())
        {
            for (int i = 0; i < n; ++i)
            {
                const auto amount = mixRamp.next();
                outL[i] = (outL[i] - dryL[i]) * amount + dryL[i];

                if (outR != nullptr)
                    outR[i] = (outR[i] - dryR[i]) * amount + dryR[i];
            }
        }
        else
        {
            const auto amount = mixRamp.state().target;

            for (int i = 0; i < n; ++i)
                outL[i] = (outL[i] - dryL[i]) * amount + dryL[i];

            if (outR != nullptr)
                for (int i = 0; i < n; ++i)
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
