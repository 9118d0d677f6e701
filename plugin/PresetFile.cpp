/*
 * Decides whether bytes look like a preset by turning them into hexadecimal digits and searching
 * those for a marker, which is itself kept as digits. The file version reads the bytes and passes
 * them to the memory version.
 */
#include "plugin/PresetFile.h"

#include "trellis/audio/BoundedFileReader.h"
#include "trellis/audio/ProtectedLiteral.h"

namespace
{
const juce::String presetExtension { ".brp" };
} // namespace

// "<Plinth" and "_SE" (of the element tag) in marker digits.
juce::String PresetFile::getPresetMarker() { return TRELLIS_PROTECTED_LITERAL ("3c506c696e7468"); }
juce::String PresetFile::getSavedFileMarker() { return TRELLIS_PROTECTED_LITERAL ("5f5345"); }
juce::String PresetFile::getSaveErrorText() { return TRELLIS_PROTECTED_LITERAL ("The preset was not saved"); }
juce::String PresetFile::getExtension() { return presetExtension; }

juce::String PresetFile::encodeForMarkerTest (const void* data, size_t numBytes)
{
    static constexpr char digits[] = "0123456789abcdef";

    const auto* bytes = static_cast<const juce::int8*> (data);
    juce::MemoryOutputStream out (numBytes * 8 + 1);

    for (size_t i = 0; i < numBytes; ++i)
    {
        // Sign extension makes bytes from 0x80 up eight digits long (0x80 gives "ffffff80"), hence
        // eight places in text and eight per byte in the stream.
        auto value = static_cast<juce::uint32> (static_cast<juce::int32> (bytes[i]));
        char text[8];
        auto length = 0;

        // Digits come out lowest first and are written back in reverse: 0x3c yields 'c', '3' and
        // then "3c". Testing at the end lets a zero byte still give "0".
        do
        {
            text[length++] = digits[value & 0xf];
            value >>= 4;
        }
        while (value != 0);

        while (length > 0)
            out.writeByte (text[--length]);
    }

    return out.toString();
}

bool PresetFile::passesMarkerTest (const juce::MemoryBlock& fileBytes, const juce::String& marker)
{
    if (fileBytes.isEmpty())
        return false;

    return marker.isEmpty() || encodeForMarkerTest (fileBytes.getData(), juce::jmin (fileBytes.getSize(), (size_t) markerTestLength)).contains (marker);
}

bool PresetFile::passesMarkerTest (const juce::File& file, const juce::String& marker)
{
    const auto contents = BoundedFileReader::read (file, maxTextBytes);
    return contents.wasRead() && passesMarkerTest (contents.data, marker);
}
