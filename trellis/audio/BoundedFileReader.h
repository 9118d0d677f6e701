#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reads a whole file that comes from outside the program (settings, presets, the news
    cache), within a bound on its size.

    Only a regular file is read. Anything else at the path (a folder, a named pipe, a
    device, a socket) is never opened, since opening a pipe for reading waits for a writer
    for ever; the path is checked before it is opened, and what was opened is checked
    again. A file past the bound is refused before any of it is read.

    Any thread.
*/
class BoundedFileReader
{
public:
    enum class Outcome
    {
        read,        ///< data holds the whole file
        missing,     ///< nothing at the path
        notRegular,  ///< a folder, pipe, device or socket: left alone
        tooLarge,    ///< longer than the bound: not read
        failed       ///< could not be examined, opened or read
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        juce::MemoryBlock data;

        bool wasRead() const noexcept { return outcome == Outcome::read; }
    };

    static Result read (const juce::File& file, size_t maxBytes);

    /** The bytes as text, decoded as the framework decodes a file's text (UTF-8 or UTF-16
        with a byte-order mark; bytes that are not UTF-8 as the Windows code page), or
        nothing when they hold a zero character, where the framework's text would stop. */
    static std::optional<juce::String> decodeText (const juce::MemoryBlock& data);
};
