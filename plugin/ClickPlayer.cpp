/*
 * Turns the embedded clips into mono sample buffers, then plays one at a time on top of the
 * processed block. Decoding fills the buffers before playback reads them. After that, arming picks
 * a slot and a random speed and publishes them by raising a counter, which the block routine
 * compares with the count it last saw to tell a fresh start from a click in progress. Playback
 * steps through the buffer at a fractional position with linear interpolation.
 */
#include "plugin/ClickPlayer.h"

#include <PlinthVantaResources.h>

namespace
{
struct EmbeddedClick
{
    const char* data;
    int size;
};

const std::array<EmbeddedClick, ClickPlayer::numClicks> embeddedClicks { {
    { PlinthVantaResources::click1_flac, PlinthVantaResources::click1_flacSize },
    { PlinthVantaResources::click2_flac, PlinthVantaResources::click2_flacSize },
    { PlinthVantaResources::click3_flac, PlinthVantaResources::click3_flacSize },
    { PlinthVantaResources::click4_flac, PlinthVantaResources::click4_flacSize },
    { PlinthVantaResources::click5_flac, PlinthVantaResources::click5_flacSize },
    { PlinthVantaResources::click6_flac, PlinthVantaResources::click6_flacSize },
} };
} // namespace

std::unique_ptr<juce::AudioFormatReader> ClickPlayer::openClickReader (juce::AudioFormat& format, const void* data, size_t size)
{
    // The stream refers to the caller's memory, so that memory must outlive the reader.
    auto stream = std::make_unique<juce::MemoryInputStream> (data, size, false);

    // The reader takes the stream when it opens. Told to delete the stream on failure, the
    // format would do so too, so the stream stays ours until then.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.get(), false));

    if (reader != nullptr)
        stream.release();

    return reader;
}

void ClickPlayer::decodeEmbeddedClicks()
{
    for (size_t slot = 0; slot < embeddedClicks.size(); ++slot)
        readers[slot] = openClickReader (flacFormat, embeddedClicks[slot].data, (size_t) embeddedClicks[slot].size);

    for (size_t slot = 0; slot < embeddedClicks.size(); ++slot)
    {
        auto& buffer = buffers[slot];
        auto* reader = readers[slot].get();
        // A clip that did not open gets length 0; its slot still takes its turn but plays as
        // silence.
        const auto length = reader != nullptr ? (int) reader->lengthInSamples : 0;

        if (buffer.getNumChannels() != 1 || buffer.getNumSamples() != length)
            buffer.setSize (1, length);

        buffer.clear();

        if (reader != nullptr && length > 0)
            reader->read (&buffer, 0, length, 0, true, false);
    }
}

void ClickPlayer::prepare (double sampleRate) noexcept
{
    playing.store (false);
    // Takes over the current count, so that a click armed before this call does not start in the
    // next block.
    armsSeen = arms.load (std::memory_order_acquire);
    rateRatio = 44100.0 / sampleRate;
}

void ClickPlayer::arm (juce::Random& random) noexcept
{
    // Two threads may set parameters at once; only one of them draws from the generator and
    // re-arms, the other's change is covered by the click it arms.
    if (arming.test_and_set (std::memory_order_acquire))
        return;

    // Two fair draws must both be true, hence 1/4; an idle player starts without drawing.
    const auto restart = ! playing.load() || (random.nextBool() && random.nextBool());

    if (restart)
    {
        // Advances before playing, so the first click is slot 1, and slot 0 follows slot 5.
        const auto next = index.load() + 1;
        index.store (next == numClicks ? 0 : next);
        position.store (0.0);
        speedOffset.store (0.5 * (double) random.nextFloat());
        playing.store (true);
        // Raised last: a block that sees the new count also sees the slot and speed stored above.
        arms.fetch_add (1, std::memory_order_release);
    }

    arming.clear (std::memory_order_release);
}

void ClickPlayer::addTo (float* left, float* right, int numSamples) noexcept
{
    // a click armed since the last block starts from its beginning
    const auto armed = arms.load (std::memory_order_acquire);
    const auto restarted = armed != armsSeen;
    armsSeen = armed;

    if (! restarted && ! playing.load())
        return;

    const auto& click = buffers[(size_t) juce::jlimit (0, numClicks - 1, index.load())];
    const auto length = click.getNumChannels() > 0 ? click.getNumSamples() : 0;
    const auto* samples = length > 0 ? click.getReadPointer (0) : nullptr;
    const auto offset = speedOffset.load();
    // Faster clicks are quieter: offset 0 gives gain 0.49, offset 0.4 gives 0.29.
    const auto gain = 0.49 - 0.5 * offset;
    auto readPosition = restarted ? 0.0 : position.load();
    auto stillPlaying = true;

    for (int i = 0; i < numSamples && stillPlaying; ++i)
    {
        const auto j = (int) readPosition;

        // Interpolation needs the sample after j, so the last one only serves as a neighbour. With
        // length 0 this ends at once, before the null pointer is read.
        if (j + 1 >= length)
        {
            stillPlaying = false;
            break;
        }

        const auto f = (float) (readPosition - j);
        const auto s = (float) ((double) samples[j] * (1.0 - (double) f) + (double) samples[j + 1] * (double) f);
        const auto g = (float) ((double) s * gain);
        left[i] += g;
        right[i] += g;

        // At 88200 Hz the ratio is 0.5; with offset 0.25 each output frame moves 0.75 samples on.
        readPosition = readPosition + offset + rateRatio;

        if (readPosition >= (double) length)
            stillPlaying = false;
    }

    position.store (readPosition);

    if (! stillPlaying)
        playing.store (false);
}
