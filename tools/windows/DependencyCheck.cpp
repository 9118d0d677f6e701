// Runs under Wine: proves that the static MinGW libraries in the dependency prefix link
// into a Windows program and work through the framework's own code paths that the
// plug-in uses (GZIP streams, the PNG and JPEG loaders, the FLAC codec).
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdio>

#include <FLAC/format.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace
{
// Counts failed checks; main turns it into the exit code.
int failures = 0;

// Prints one line per check and goes on after a failure, so a broken library does not hide the
// results for the others.
void check (bool condition, const char* what)
{
    std::printf ("%s: %s\n", condition ? "ok" : "FAILED", what);
    failures += condition ? 0 : 1;
}

void checkGzip()
{
    juce::MemoryOutputStream compressed;
    // The phrase has 13 characters, so 500 copies make 6500 bytes of very repetitive input.
    const juce::String text = juce::String::repeatedString ("Plinth Vanta ", 500);
    {
        // The inner scope matters: destroying the compressor writes the end of the stream, and the
        // data is incomplete until then.
        juce::GZIPCompressorOutputStream gzip (compressed, 9);
        gzip.writeString (text);
    }
    juce::MemoryInputStream source (compressed.getData(), compressed.getDataSize(), false);
    juce::GZIPDecompressorInputStream gunzip (source);
    // The bound of 200 bytes against 6500 shows that the data really shrank and was not merely
    // stored.
    check (compressed.getDataSize() < 200 && gunzip.readString() == text, "zlib round trip");
}

juce::Image makeGradient()
{
    juce::Image image (juce::Image::ARGB, 64, 48, true, juce::SoftwareImageType());
    // The factors keep both channels inside 8 bits: red ends at 63 * 4 = 252 and green at 47 * 5 =
    // 235. The pixel tested later, (40, 30), is red 160, green 150.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 5),
                                                  (juce::uint8) 128, (juce::uint8) 255));
    return image;
}

// A failed encode gives an invalid image, so the callers see it in the same way as a failed
// decode.
juce::Image roundTrip (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream encoded;
    if (! format.writeImageToStream (image, encoded))
        return {};
    juce::MemoryInputStream source (encoded.getData(), encoded.getDataSize(), false);
    return format.decodeImage (source);
}

void checkImages()
{
    const auto image = makeGradient();

    juce::PNGImageFormat png;
    const auto fromPng = roundTrip (png, image);
    check (fromPng.isValid() && fromPng.getPixelAt (40, 30) == image.getPixelAt (40, 30),
           "libpng round trip is exact");

    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    const auto fromJpeg = roundTrip (jpeg, image);
    const auto expected = image.getPixelAt (40, 30);
    const auto decoded = fromJpeg.isValid() ? fromJpeg.getPixelAt (40, 30) : juce::Colour();
    // JPEG loses detail, so each compared channel may be up to 7 away: red 160 passes from 153 to
    // 167. An invalid image has width 0 and fails at the first condition.
    check (fromJpeg.getWidth() == 64 && fromJpeg.getHeight() == 48
               && std::abs (decoded.getRed() - expected.getRed()) < 8
               && std::abs (decoded.getGreen() - expected.getGreen()) < 8,
           "libjpeg round trip is close");
}

void checkFlacRoundTrip()
{
    juce::AudioBuffer<float> buffer (2, 4800);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, (float) std::sin (i * 0.05) * 0.5f);
        // Steps of 1/128 from -50/128 to 49/128 are exact in 24 bits; the sine in the other
        // channel has to be rounded.
        buffer.setSample (1, i, (float) ((i % 100) - 50) / 128.0f);
    }

    juce::MemoryBlock block;
    juce::FlacAudioFormat flac;
    {
        // The writer must be destroyed before the block is read, because that finishes the FLAC
        // stream and flushes it into the block.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::MemoryOutputStream (block, false), 48000.0, 2, 24, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
        {
            check (false, "libFLAC round trip");
            return;
        }
    }

    std::unique_ptr<juce::AudioFormatReader> reader (
        flac.createReaderFor (new juce::MemoryInputStream (block, false), true));
    juce::AudioBuffer<float> decoded (2, buffer.getNumSamples());
    const bool read = reader != nullptr && reader->lengthInSamples == buffer.getNumSamples()
                      && reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true);
    // Starting at 1 makes a failed read fail the final check, since the comparison loop is then
    // skipped.
    float worst = read ? 0.0f : 1.0f;
    for (int channel = 0; read && channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (decoded.getSample (channel, i) - buffer.getSample (channel, i)));
    // One 24-bit step is 1/8388608, about 1.2e-7, so the bound allows roughly eight steps.
    check (worst < 1.0e-6f, "libFLAC round trip is exact to 24 bits");
}
} // namespace

int main()
{
    std::printf ("zlib %s, libpng %s, libjpeg-turbo %d, libFLAC %s\n", zlibVersion(),
                 png_get_libpng_ver (nullptr), LIBJPEG_TURBO_VERSION_NUMBER, FLAC__VERSION_STRING);
    checkGzip();
    checkImages();
    checkFlacRoundTrip();
    return failures == 0 ? 0 : 1;
}
