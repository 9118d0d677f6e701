#pragma once

#include <juce_core/juce_core.h>

/** The marker test that preset files pass before they are parsed, and the texts that go
    with saving them.

    The test looks at no more than the first 4096 bytes of a file: each byte, taken as a
    signed 8-bit value widened to 32 bits, is written as lowercase hexadecimal without
    padding (0x0a gives "a", 0xe9 gives "ffffffe9"), and the marker has to occur in the
    joined digits. Both markers are digits of the start of every element that a save
    writes, so every saved preset passes both tests.
*/
class PresetFile
{
public:
    static constexpr int markerTestLength = 4096;

    /** The longest preset file, or clipboard text, that is read. The element is about 300
        bytes; this leaves room for any hand edit while the framework's parser, which takes
        every attribute it finds, is kept to a few milliseconds. */
    static constexpr size_t maxTextBytes = 64 * 1024;

    /** Looked for when a preset is loaded. */
    static juce::String getPresetMarker();

    /** Checked after a preset was saved. */
    static juce::String getSavedFileMarker();

    /** Returned when a save cannot be verified. */
    static juce::String getSaveErrorText();

    /** The file extension of preset files, with its dot. */
    static juce::String getExtension();

    static juce::String encodeForMarkerTest (const void* data, size_t numBytes);

    /** The marker test of a file's bytes: false for none, true for an empty marker otherwise. */
    static bool passesMarkerTest (const juce::MemoryBlock& fileBytes, const juce::String& marker);

    /** The same for a file as it is on disk. False for an empty path, a missing file,
        anything but a regular file (never opened), an empty, unreadable or longer than
        maxTextBytes file, and a file whose first bytes lack the marker. */
    static bool passesMarkerTest (const juce::File& file, const juce::String& marker);
};
