#include "plugin/PlinthVantaEngine.h"

#include "plugin/ClickPlayer.h"
#include "plugin/PlinthVantaParameterTexts.h"
#include "plugin/dsp/MixWithDry.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr auto twoPi = juce::MathConstants<double>::twoPi;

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

    // the lanes' stages that run over four samples at a time read and write whole groups
    const auto frameCount = (size_t) juce::jmax (0, numSamples);
    frames.resize ((frameCount + 3) & ~(size_t) 3);
    driftGains.resize (frameCount);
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

    fillControls (n);

    // a, b: balance and tremolo, as the paths go into the lanes; c to f per sample in the
    // lanes; g, h: pan and sum, as they come out
    interleaveWithBalanceAndTremolo (n);
    processLanes (n);
    panAndSum (n);

    if (clicks != nullptr)
        clicks->addTo (wetL, wetR, n);

    // output and mix against the delayed dry copy
    const auto outChannels = juce::jmin (block.outputs, buffer.getNumChannels());

    if (m == 1 || m == 2)
    {
        // a mono input on a stereo output carries the processed second channel too
        auto* outL = buffer.getWritePointer (0);
        auto* outR = outChannels > 1 ? buffer.getWritePointer (1) : nullptr;

        if (n > 0)
        {
            juce::FloatVectorOperations::copy (outL, wetL, n);

            if (outR != nullptr)
                juce::FloatVectorOperations::copy (outR, wetR, n);
        }

        mixWithDry (outL, outR, dryL, dryR, *smoothed.mix, n);
    }

    softBypass.process (buffer, dryBuffer, n);
}

//==============================================================================
// The main path's left and right and the side path's left and right go through the chain in
// four lanes side by side. Where steps depend on nothing but the sample itself (balance,
// tremolo, pan, sum), they run over four samples of a channel at a time, as the paths go
// into and come out of the lanes. Every lane does the scalar steps in the scalar order.

namespace
{
// Four frames of four channels from four samples of each channel, and back.
void transpose (FloatLanes& a, FloatLanes& b, FloatLanes& c, FloatLanes& d) noexcept
{
    _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v);
}

FloatLanes softClip (FloatLanes x) noexcept
{
    const auto d = DoubleLanes::from (x);
    return (d * (DoubleLanes::broadcast (1.5) - (DoubleLanes::broadcast (0.5) * d).abs())).toFloats();
}
} // namespace

void PlinthVantaEngine::interleaveWithBalanceAndTremolo (int numSamples) noexcept
{
    const auto* mainLeft = wetBuffer.getReadPointer (0);
    const auto* mainRight = wetBuffer.getReadPointer (1);
    const auto* sideLeft = sidechainBuffer.getReadPointer (0);
    const auto* sideRight = sidechainBuffer.getReadPointer (1);
    const auto* o = controls.getReadPointer (tremoloWave);
    const auto* b = controls.getReadPointer (balanceValue);
    const auto* t = controls.getReadPointer (tremoloValue);
    const auto* tSide = controls.getReadPointer (tremoloCurrent);
    const auto one = FloatLanes::broadcast (1.0f), half = FloatLanes::broadcast (0.5f), two = FloatLanes::broadcast (2.0f);

    // Whole groups of four: a channel of the scratch buffers holds its length rounded up to
    // a multiple of 4 (juce::AudioBuffer::setSize), and frames as many; the samples past the
    // block's end are computed and never used.
    for (int i = 0; i < numSamples; i += 4)
    {
        // the main path at full gain up to a balance of 0.5, the side path from 0.5 on
        const auto balance = FloatLanes::load (b + i);
        const auto gainMain = FloatLanes::select (balance < half, one, two * (one - balance));
        const auto gainSide = FloatLanes::select (balance > half, one, two * balance);

        // the tremolo's rest factor 1.5 at depth 0, 1 at full depth; the side path takes the
        // oscillator's other half
        const auto wave = FloatLanes::load (o + i);
        const auto k = (one - FloatLanes::load (t + i)) * half + one;
        const auto kSide = (one - FloatLanes::load (tSide + i)) * half + one;
        const auto tremoloMain = k * wave;
        const auto tremoloSide = kSide * (one - wave);

        auto l = FloatLanes::load (mainLeft + i) * gainMain * tremoloMain;
        auto r = FloatLanes::load (mainRight + i) * gainMain * tremoloMain;
        auto sl = FloatLanes::load (sideLeft + i) * gainSide * tremoloSide;
        auto sr = FloatLanes::load (sideRight + i) * gainSide * tremoloSide;
        transpose (l, r, sl, sr);
        frames[(size_t) i] = l;
        frames[(size_t) i + 1] = r;
        frames[(size_t) i + 2] = sl;
        frames[(size_t) i + 3] = sr;
    }
}

void PlinthVantaEngine::processLanes (int numSamples) noexcept
{
    const auto* mainPositions = controls.getReadPointer (mainDelayPosition);
    const auto* sidePositions = controls.getReadPointer (sideDelayPosition);
    const auto modulatorGains = FloatLanes::pairs (mainDrift.modulator.gain, sideDrift.modulator.gain);
    const auto pathGains = FloatLanes::pairs (mainDrift.gain, sideDrift.gain);
    const auto lower = FloatLanes::broadcast (-1.0f), upper = FloatLanes::broadcast (1.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = frames[(size_t) i];

        // c, d, e: soft clip, drift, the path gain and the hard clip
        x = softClip (x) * driftGains[(size_t) i] * modulatorGains;
        x = (x * pathGains).limitedTo (lower, upper);

        // f: the vibrato, swept the other way on the side path
        const auto wide = DoubleLanes::from (x);
        const DoubleLanes delayed { mainVibrato.processAtReadPosition (wide.low, mainPositions[i]),
                                    sideVibrato.processAtReadPosition (wide.high, sidePositions[i]) };
        frames[(size_t) i] = delayed.toFloats();
    }
}

void PlinthVantaEngine::panAndSum (int numSamples) noexcept
{
    auto* left = wetBuffer.getWritePointer (0);
    auto* right = wetBuffer.getWritePointer (1);
    const auto* panWaveValues = controls.getReadPointer (panWave);
    const auto one = FloatLanes::broadcast (1.0f), half = FloatLanes::broadcast (0.5f), two = FloatLanes::broadcast (2.0f);

    for (int i = 0; i < numSamples; i += 4)
    {
        auto l = frames[(size_t) i], r = frames[(size_t) i + 1], sl = frames[(size_t) i + 2], sr = frames[(size_t) i + 3];
        transpose (l, r, sl, sr);

        // below 0.5 the right channel fades, above it the left; the side path mirrored
        const auto a = FloatLanes::load (panWaveValues + i);
        const auto towardsLeft = a < half;
        const auto aSide = one - a;
        const auto sideTowardsLeft = aSide < half;

        l = l * FloatLanes::select (towardsLeft, one, two * (one - a));
        r = r * FloatLanes::select (towardsLeft, two * a, one);
        sl = sl * FloatLanes::select (sideTowardsLeft, one, two * (one - aSide));
        sr = sr * FloatLanes::select (sideTowardsLeft, two * aSide, one);

        (l + sl).store (left + i);
        (r + sr).store (right + i);
    }
}
