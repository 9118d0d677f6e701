/*
 * Loads a regular file into memory under a size bound and turns such bytes into text. The
 * platform's readFile examines the path, opens it, examines what it opened and hands a small read
 * callback to readAll, which does the looping, growing and bound checks for both platforms.
 * Outcomes other than a complete read carry no data. decodeText is a separate step for the caller,
 * to be used on data that was read.
 */
#include "trellis/audio/BoundedFileReader.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <algorithm>
#include <cstring>

namespace
{
using Outcome = BoundedFileReader::Outcome;
using Result = BoundedFileReader::Result;

// Starts from a fresh Result, so bytes gathered before a failure are not handed to the caller.
Result withOutcome (Outcome outcome)
{
    Result result;
    result.outcome = outcome;
    return result;
}

/** Reads through readSome (bytes read, 0 at the end, below 0 on failure) into a block sized
    for the file's announced length, grown as far as one byte past the bound: a file that
    grew past it since its size was read is refused too. */
template <typename ReadSome>
Result readAll (juce::uint64 announcedSize, size_t maxBytes, ReadSome&& readSome)
{
    Result result;
    // The spare byte lets the end be seen without growing the block: a file announced as 100 bytes
    // gets 101, and after 100 are read the next read returns 0. It also keeps the size above 0, so
    // doubling works.
    result.data.setSize ((size_t) std::min (announcedSize, (juce::uint64) maxBytes) + 1);
    size_t numRead = 0;

    for (;;)
    {
        if (numRead == result.data.getSize())
        {
            if (numRead > maxBytes)
                return withOutcome (Outcome::tooLarge);

            // Reached when the file is longer than announced. With a bound of 1000, a full block
            // of 101 grows to 202, then 404, 808 and at last 1001; filling that one proves the
            // file too large.
            result.data.setSize (std::min (numRead * 2, maxBytes + 1));
        }

        // The address is taken anew each round because setSize may have moved the block.
        const auto got = readSome (static_cast<char*> (result.data.getData()) + numRead, result.data.getSize() - numRead);

        if (got < 0)
            return withOutcome (Outcome::failed);

        if (got == 0)
            break;

        numRead += (size_t) got;
    }

    if (numRead > maxBytes)
        return withOutcome (Outcome::tooLarge);

    // Cuts off the unused tail, so the data's size is the file's length.
    result.data.setSize (numRead);
    result.outcome = Outcome::read;
    return result;
}

#if JUCE_WINDOWS
Result readFile (const juce::File& file, size_t maxBytes)
{
    const auto path = file.getFullPathName();
    const auto attributes = GetFileAttributesW (path.toWideCharPointer());

    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const auto error = GetLastError();
        return withOutcome (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Outcome::missing : Outcome::failed);
    }

    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return withOutcome (Outcome::notRegular);

    // Sharing everything lets other programs write, rename or delete the file while it is being
    // read.
    const auto handle = CreateFileW (path.toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return withOutcome (Outcome::failed);

    // Closes the handle on each return below, including the one that waits for readAll.
    struct Closer { HANDLE h; ~Closer() { CloseHandle (h); } } closer { handle };

    // Repeats the check on the opened handle, since the path may lead elsewhere than when its
    // attributes were read.
    if (GetFileType (handle) != FILE_TYPE_DISK)
        return withOutcome (Outcome::notRegular);

    LARGE_INTEGER size {};

    if (! GetFileSizeEx (handle, &size))
        return withOutcome (Outcome::failed);

    if ((juce::uint64) size.QuadPart > (juce::uint64) maxBytes)
        return withOutcome (Outcome::tooLarge);

    return readAll ((juce::uint64) size.QuadPart, maxBytes, [handle] (char* destination, size_t numBytes) -> juce::int64
    {
        DWORD got = 0;

        // The cap of 1 GiB fits a DWORD; a short read is fine, as readAll asks again until it gets
        // 0.
        if (! ReadFile (handle, destination, (DWORD) std::min (numBytes, (size_t) (1u << 30)), &got, nullptr))
            return -1;

        return (juce::int64) got;
    });
}
#else
Result readFile (const juce::File& file, size_t maxBytes)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info {};

    // ENOTDIR means that a parent in the path is itself a file, so nothing can exist at this path.
    if (stat (path, &info) != 0)
        return withOutcome (errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::failed);

    if (! S_ISREG (info.st_mode))
        return withOutcome (Outcome::notRegular);

    if ((juce::uint64) info.st_size > (juce::uint64) maxBytes)
        return withOutcome (Outcome::tooLarge);

    // Without waiting, should a pipe have taken the file's place since it was examined;
    // what opened is examined once more.
    const auto descriptor = open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (descriptor < 0)
        return withOutcome (errno == ENOENT ? Outcome::missing : Outcome::failed);

    struct Closer { int d; ~Closer() { close (d); } } closer { descriptor };

    // Overwrites the earlier answer, so the size passed to readAll belongs to the opened file.
    // Should it have grown past the bound meanwhile, readAll clamps the size and refuses the file.
    if (fstat (descriptor, &info) != 0)
        return withOutcome (Outcome::failed);

    if (! S_ISREG (info.st_mode))
        return withOutcome (Outcome::notRegular);

    return readAll ((juce::uint64) info.st_size, maxBytes, [descriptor] (char* destination, size_t numBytes) -> juce::int64
    {
        for (;;)
        {
            const auto got = ::read (descriptor, destination, numBytes);

            // An interrupted read is repeated; other errors return as a negative count, which
            // readAll reports as failed.
            if (got >= 0 || errno != EINTR)
                return (juce::int64) got;
        }
    });
}
#endif
} // namespace

BoundedFileReader::Result BoundedFileReader::read (const juce::File& file, size_t maxBytes)
{
    if (file.getFullPathName().isEmpty())
        return withOutcome (Outcome::missing);

    return readFile (file, maxBytes);
}

std::optional<juce::String> BoundedFileReader::decodeText (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();

    // UTF-16 needs its own test because ordinary letters contain zero bytes: FF FE 41 00 is just
    // "A".
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                       || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        // the framework decodes whole 16-bit units after the mark and drops an odd last byte
        for (size_t i = 2; i + 1 < size; i += 2)
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                return std::nullopt;
    }
    else if (size > 0 && std::memchr (bytes, 0, size) != nullptr)
    {
        return std::nullopt;
    }

    return juce::String::createStringFromData (bytes, (int) size);
}
