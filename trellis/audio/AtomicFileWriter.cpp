/*
 * Replaces a file's contents as a whole, by filling a temporary beside it and renaming that over
 * the target. The three public writers meet in replaceWithData, which drives a TemporaryFile
 * through write, permissions, flush, size check, close and rename, in that order. TemporaryFile
 * and kindOf exist once for Windows and once for POSIX systems with the same interface, so the
 * sequence itself has no platform branches. A thread-local limit, set by the testing scope, is
 * consulted before each system write and can imitate short writes and a full disk.
 */
#include "trellis/audio/AtomicFileWriter.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace
{
// Shared by temporaryNameFor and isTemporaryFileName, so the names made and the names recognised
// stay in step.
const juce::String temporaryExtension { ".tmp" };

// The part of the target's name kept in the temporary's, short enough that the temporary's
// name stays within the file system's limit for a target whose own name is at it.
constexpr int maxNameCharactersKept = 32;
// Bounds the search for a free name, so repeated collisions end in an error and not in an endless
// loop.
constexpr int maxNameAttempts = 16;

struct WriteLimit
{
    juce::int64 capacity = -1; // below 0: no limit
    size_t bytesPerWrite = 0;
};

// Kept per thread so that a test's limit leaves writes on other threads alone.
thread_local WriteLimit writeLimit;

/** How much of a write of numBytes the test limit lets through; 0 once the disk is full. */
size_t allowedByTestLimit (size_t numBytes)
{
    // The cap per write comes first, then the space left. With capacity 10 and 4 bytes per write,
    // repeated requests for 100 bytes are allowed 4, 4, 2 and then 0.
    if (writeLimit.bytesPerWrite > 0)
        numBytes = std::min (numBytes, writeLimit.bytesPerWrite);

    if (writeLimit.capacity >= 0)
    {
        numBytes = (size_t) std::min ((juce::int64) numBytes, writeLimit.capacity);
        // The allowance is spent here, before the system call, whatever that call then stores.
        writeLimit.capacity -= (juce::int64) numBytes;
    }

    return numBytes;
}

juce::String temporaryNameFor (const juce::File& target)
{
    // Unlikely to be taken by another writer at the same moment; the temporary is created
    // only where no file is, so a name that is taken costs one more attempt, not a file.
    static std::atomic<juce::uint64> sequence { 0 };
    // The atomic counter differs for each call in this process, so two threads that read the same
    // tick count still get different names.
    const auto mixed = ((juce::uint64) juce::Time::getHighResolutionTicks() * 0x9e3779b97f4a7c15ull)
                       ^ (++sequence * 0xbf58476d1ce4e5b9ull) ^ (juce::uint64) (juce::pointer_sized_uint) &sequence;
    const auto suffix = juce::String::toHexString ((juce::int64) mixed).paddedLeft ('0', 16);
    // At its longest the name has 1 + 32 + 1 + 16 + 4 = 54 characters, however long the target's
    // own name is.
    return "." + target.getFileName().substring (0, maxNameCharactersKept) + "." + suffix + temporaryExtension;
}

juce::Result failure (const juce::File& target, const juce::String& what)
{
    return juce::Result::fail ("Could not write " + target.getFullPathName() + ": " + what);
}

#if JUCE_WINDOWS
// Has to be called straight after the failing call, since a later system call may overwrite the
// error code.
juce::String lastSystemError()
{
    return "system error " + juce::String ((int) GetLastError());
}

enum class TargetKind { missing, regular, other, unknown };

TargetKind kindOf (const juce::File& file)
{
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());

    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const auto error = GetLastError();
        // Only these two errors mean that nothing is there. Others, such as denied access, give
        // unknown, which replaceWithData refuses, as it cannot tell what it would replace.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TargetKind::missing : TargetKind::unknown;
    }

    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return TargetKind::other;

    return TargetKind::regular;
}

/** The open temporary file; removed unless it was renamed over the target. */
class TemporaryFile
{
public:
    // Tries new names only while the name is already taken. Failure is reported through isOpen and
    // error, so the caller must check isOpen before writing.
    explicit TemporaryFile (const juce::File& target)
    {
        for (int attempt = 0; attempt < maxNameAttempts && handle == INVALID_HANDLE_VALUE; ++attempt)
        {
            // A sibling of the target lies in the same folder, so the final rename does not have
            // to move data between volumes.
            file = target.getSiblingFile (temporaryNameFor (target));
            // CREATE_NEW fails where a file exists and so cannot truncate one. A share mode of 0
            // keeps others from opening the temporary while it is being filled.
            handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);

            // An error other than a taken name, such as a missing folder, would not be cured by
            // another name.
            if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }

        if (handle == INVALID_HANDLE_VALUE)
            error = lastSystemError();
    }

    ~TemporaryFile()
    {
        // The handle was opened without delete sharing, so it has to be closed before the file can
        // be deleted.
        close();

        if (! renamed && file != juce::File())
            DeleteFileW (file.getFullPathName().toWideCharPointer());
    }

    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }

    /** The count of bytes stored, or -1. */
    juce::int64 write (const char* data, size_t numBytes)
    {
        DWORD written = 0;
        // The cap of 1 GiB makes the count fit a DWORD. A larger request is stored in part, and
        // the loop in replaceWithData sends the rest.
        const auto asked = (DWORD) allowedByTestLimit (std::min (numBytes, (size_t) (1u << 30)));

        if (asked == 0)
            return 0;

        if (! WriteFile (handle, data, asked, &written, nullptr))
        {
            error = lastSystemError();
            return -1;
        }

        return (juce::int64) written;
    }

    // Asks the system for the length, as a check independent of the counts that write returned.
    juce::int64 sizeOnDisk()
    {
        LARGE_INTEGER size {};
        return GetFileSizeEx (handle, &size) ? (juce::int64) size.QuadPart : -1;
    }

    bool keepPermissionsOf (const juce::File&) { return true; }

    bool flushToDisk()
    {
        if (FlushFileBuffers (handle))
            return true;

        error = lastSystemError();
        return false;
    }

    // May be called twice: the handle is cleared even on failure, so the destructor's call after
    // an explicit close does nothing.
    bool close()
    {
        if (handle == INVALID_HANDLE_VALUE)
            return true;

        const auto closed = CloseHandle (handle) != 0;
        handle = INVALID_HANDLE_VALUE;

        if (! closed)
            error = lastSystemError();

        return closed;
    }

    bool renameOver (const juce::File& target)
    {
        // Success sets renamed, which stops the destructor from deleting the temporary's path.
        renamed = MoveFileExW (file.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;

        if (! renamed)
            error = lastSystemError();

        return renamed;
    }

    // MOVEFILE_WRITE_THROUGH has already waited for the rename to reach the disk.
    void flushFolder() {}

    juce::File file;
    juce::String error;

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool renamed = false;
};
#else
juce::String lastSystemError()
{
    return juce::String (std::strerror (errno));
}

enum class TargetKind { missing, regular, other, unknown };

// stat follows symbolic links, so a link is judged by what it points to, and one that points
// nowhere counts as missing.
TargetKind kindOf (const juce::File& file)
{
    struct stat info {};

    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? TargetKind::missing : TargetKind::unknown;

    return S_ISREG (info.st_mode) ? TargetKind::regular : TargetKind::other;
}

class TemporaryFile
{
public:
    explicit TemporaryFile (const juce::File& target)
    {
        for (int attempt = 0; attempt < maxNameAttempts && descriptor < 0; ++attempt)
        {
            file = target.getSiblingFile (temporaryNameFor (target));
            // O_CREAT with O_EXCL fails with EEXIST if anything has the name, even a symbolic
            // link. The mode 0666 is narrowed by the process's umask, as for an ordinary new file.
            descriptor = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

            if (descriptor < 0 && errno != EEXIST)
                break;
        }

        if (descriptor < 0)
            error = lastSystemError();
    }

    ~TemporaryFile()
    {
        close();

        if (! renamed && file != juce::File())
            unlink (file.getFullPathName().toRawUTF8());
    }

    bool isOpen() const { return descriptor >= 0; }

    juce::int64 write (const char* data, size_t numBytes)
    {
        // Taken once, outside the retry loop, so an interrupted call does not spend the test
        // allowance twice.
        const auto asked = allowedByTestLimit (std::min (numBytes, (size_t) std::numeric_limits<int>::max()));

        if (asked == 0)
            return 0;

        for (;;)
        {
            const auto written = ::write (descriptor, data, asked);

            if (written >= 0)
                return (juce::int64) written;

            // EINTR means that a signal arrived before any byte was stored, so the same request
            // can be repeated in full.
            if (errno != EINTR)
            {
                error = lastSystemError();
                return -1;
            }
        }
    }

    juce::int64 sizeOnDisk()
    {
        struct stat info {};
        return fstat (descriptor, &info) == 0 ? (juce::int64) info.st_size : -1;
    }

    /** An existing target's permission bits go to its replacement. */
    bool keepPermissionsOf (const juce::File& target)
    {
        struct stat info {};

        // With no target to copy from, the temporary keeps the mode it was created with.
        if (stat (target.getFullPathName().toRawUTF8(), &info) != 0)
            return true;

        // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100640
        // becomes 0640.
        if (fchmod (descriptor, info.st_mode & 07777) == 0)
            return true;

        error = lastSystemError();
        return false;
    }

    bool flushToDisk()
    {
        if (fsync (descriptor) == 0)
            return true;

        error = lastSystemError();
        return false;
    }

    bool close()
    {
        if (descriptor < 0)
            return true;

        // the descriptor is gone whatever close reports, so it is never retried
        const auto closed = ::close (descriptor) == 0;
        descriptor = -1;

        if (! closed)
            error = lastSystemError();

        return closed;
    }

    bool renameOver (const juce::File& target)
    {
        // rename swaps the name in one step, so a reader opening the target finds the old file or
        // the new one, not a mixture.
        renamed = rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

        if (! renamed)
            error = lastSystemError();

        return renamed;
    }

    /** Makes the rename itself survive a power cut. The new file is in place by now, so a
        folder that cannot be flushed does not make the write a failure. */
    void flushFolder()
    {
        const auto folder = open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (folder >= 0)
        {
            fsync (folder);
            ::close (folder);
        }
    }

    juce::File file;
    juce::String error;

private:
    int descriptor = -1;
    bool renamed = false;
};
#endif
} // namespace

// Null data is accepted with a length of 0, which writes an empty file. Failures come back as a
// Result whose text names the target.
juce::Result AtomicFileWriter::replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty())
        return juce::Result::fail ("No file to write");

    if (data == nullptr && numBytes > 0)
        return failure (target, "no data");

    // Checked before the temporary is made, so a refused target causes no activity in its folder.
    // Both a regular file and a missing one go on.
    const auto kind = kindOf (target);

    if (kind == TargetKind::other)
        return failure (target, "it is not a regular file");

    if (kind == TargetKind::unknown)
        return failure (target, "it cannot be examined");

    // From here on an early return also runs the destructor, which closes and deletes the
    // temporary.
    TemporaryFile temporary (target);

    if (! temporary.isOpen())
        return failure (target, "no temporary file beside it (" + temporary.error + ")");

    const auto* bytes = static_cast<const char*> (data);

    // Advances by what was stored, not by what was asked: 10 bytes taken as 4, 4 and 2 are written
    // from offsets 0, 4 and 8.
    for (size_t done = 0; done < numBytes;)
    {
        const auto written = temporary.write (bytes + done, numBytes - done);

        if (written < 0)
            return failure (target, temporary.error);

        // a short count is a write to retry; nothing stored at all is a full disk that
        // reports no error
        if (written == 0)
            return failure (target, "the disk took only " + juce::String ((juce::int64) done) + " of "
                                        + juce::String ((juce::int64) numBytes) + " bytes");

        done += (size_t) written;
    }

    // Done before the rename, so the new file does not appear under the target's name with the
    // wrong mode.
    if (! temporary.keepPermissionsOf (target))
        return failure (target, temporary.error);

    // Must come before the rename: otherwise a power cut could leave the new name on disk without
    // its data.
    if (! temporary.flushToDisk())
        return failure (target, temporary.error);

    if (temporary.sizeOnDisk() != (juce::int64) numBytes)
        return failure (target, "the written file is not " + juce::String ((juce::int64) numBytes) + " bytes long");

    // Closing can still report a write error, and on Windows the open, unshared handle would block
    // the rename.
    if (! temporary.close())
        return failure (target, temporary.error);

    // the target may have changed kind while the temporary was written
    if (kindOf (target) == TargetKind::other)
        return failure (target, "it is not a regular file");

    if (! temporary.renameOver (target))
        return failure (target, temporary.error);

    temporary.flushFolder();
    return juce::Result::ok();
}

juce::Result AtomicFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    // The byte count leaves out the terminating zero, so none ends up in the file; an empty text
    // gives an empty file.
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result AtomicFileWriter::replaceWithXml (const juce::File& target, const juce::XmlElement& element,
                                               const juce::XmlElement::TextFormat& format)
{
    // The XML is built completely in memory first, so its length is known before the target's
    // folder is touched.
    juce::MemoryOutputStream text;
    element.writeTo (text, format);
    return replaceWithData (target, text.getData(), text.getDataSize());
}

bool AtomicFileWriter::isTemporaryFileName (const juce::String& fileName)
{
    // Looks only at the two ends of the name, so another program's ".x.tmp" is accepted as well.
    return fileName.startsWithChar ('.') && fileName.endsWith (temporaryExtension);
}

AtomicFileWriter::ScopedWriteLimitForTesting::ScopedWriteLimitForTesting (juce::int64 capacityBytes, size_t bytesPerWrite)
{
    writeLimit = { capacityBytes, bytesPerWrite };
}

AtomicFileWriter::ScopedWriteLimitForTesting::~ScopedWriteLimitForTesting()
{
    // Goes back to no limit, not to the limit of an enclosing scope, so these scopes should not be
    // nested.
    writeLimit = {};
}
