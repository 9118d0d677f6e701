#pragma once

#include <juce_core/juce_core.h>

/** The one way the program writes a file: presets, the settings files and the news cache.

    The bytes go to a temporary file beside the target, every write's count is checked (a
    nearly full disk or a file-size limit makes the system store fewer bytes than asked
    without any error), the length is checked, the data is flushed to the disk, and only
    then is the temporary renamed over the target. On any failure the temporary is removed,
    whatever was at the target stays exactly as it was, and the result says what failed.

    The temporary's name starts with a dot and ends in ".tmp", so a folder listing by
    extension (the preset box lists "*.brp") never shows one, not even one left behind by a
    crash. Only a regular file, or nothing, at the target is replaced: a folder, a named
    pipe or a device is left alone. A replaced file keeps its permissions.

    Any thread; the files themselves are not locked against other writers.
*/
class AtomicFileWriter
{
public:
    static juce::Result replaceWithData (const juce::File& target, const void* data, size_t numBytes);

    /** The text's UTF-8 bytes, as they are. */
    static juce::Result replaceWithText (const juce::File& target, const juce::String& text);

    static juce::Result replaceWithXml (const juce::File& target, const juce::XmlElement& element,
                                        const juce::XmlElement::TextFormat& format);

    /** True for the names this writer gives its temporary files. */
    static bool isTemporaryFileName (const juce::String& fileName);

    /** For tests, on the calling thread only: the disk holds at most capacityBytes more of
        this thread's writes (the write that reaches it stores what fits and reports that
        shorter count, later ones store nothing and report 0), and no single write stores
        more than bytesPerWrite (0: no limit), as the system may do at any time. */
    class ScopedWriteLimitForTesting
    {
    public:
        explicit ScopedWriteLimitForTesting (juce::int64 capacityBytes, size_t bytesPerWrite = 0);
        ~ScopedWriteLimitForTesting();

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedWriteLimitForTesting)
    };
};
