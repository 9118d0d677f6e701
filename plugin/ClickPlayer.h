#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>

/** The six click samples that a change of "LFO Rate" arms: decoded once from the embedded
    FLAC data, armed on whatever thread sets the parameter, played over the processed
    signal on the audio thread. Neither side takes a lock: the members that both touch are
    atomics, and a counter of arms lets the audio thread see a restart even when it wrote
    the position or the end of the click at the same moment.
*/
class ClickPlayer
{
public:
    static constexpr int numClicks = 6;

    /** Message thread, once: decodes the embedded clicks into the buffers. */
    void decodeEmbeddedClicks();

    /** A reader over click data in memory, without copying it; null when it does not open. */
    static std::unique_ptr<juce::AudioFormatReader> openClickReader (juce::AudioFormat& format, const void* data, size_t size);

    /** While no block runs: stops a playing click and times the playback for a sample rate. */
    void prepare (double sampleRate) noexcept;

    /** Any thread: starts the next click, or restarts a playing one with probability 1/4. */
    void arm (juce::Random& random) noexcept;

    /** Audio thread: adds the playing click into both channels. */
    void addTo (float* left, float* right, int numSamples) noexcept;

    std::atomic<bool> playing { false };
    std::array<juce::AudioBuffer<float>, numClicks> buffers;
    double rateRatio = 1.0;
    std::atomic<double> speedOffset { 1.0 };
    std::atomic<double> position { 0.0 };
    std::array<std::unique_ptr<juce::AudioFormatReader>, numClicks> readers;
    std::atomic<int> index { 0 };
    std::atomic<unsigned int> arms { 0 };

private:
    unsigned int armsSeen = 0;
    juce::FlacAudioFormat flacFormat;
    std::atomic_flag arming = ATOMIC_FLAG_INIT;
};
