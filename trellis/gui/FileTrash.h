#pragma once

#include "trellis/gui/ReplaceableService.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace trellis
{

/** Moves files to the user's trash, from where a file manager can restore them.

    On Linux the file goes to the freedesktop trash with its restore information; on Windows
    to the recycle bin, with undo. A file that cannot be trashed stays where it is and the
    caller is told: nothing here ever deletes a file outright.
*/
class FileTrash : public ReplaceableService<FileTrash>
{
public:
    enum class Outcome
    {
        moved,          ///< the file is in the trash
        nothingToMove,  ///< no file at that path (an empty path, or it vanished meanwhile)
        failed          ///< the file is still there; error says why
    };

    struct Result
    {
        Outcome outcome;
        juce::String error;
    };

    /** Only files are trashed; a folder counts as a failure and is left alone. */
    virtual Result moveToTrash (const juce::File& file) = 0;

    static FileTrash& getSystemInstance();

    /** The two calls of the Windows shell that delete a file, as the Windows trash makes
        them. The system's exist on Windows only; tests give their own on any system, so the
        flags and the reading of the answers are checked everywhere.

        The flags are the shell's own, by their documented values. */
    class WindowsShell
    {
    public:
        enum class Answer
        {
            done,       ///< the shell reports success (the file may still be there)
            aborted,    ///< an item was refused or cancelled
            failed,     ///< the shell reports an error
            unavailable ///< this way of deleting does not exist here; nothing was done
        };

        static constexpr juce::uint32 silent = 0x0004;             // FOF_SILENT
        static constexpr juce::uint32 noConfirmation = 0x0010;     // FOF_NOCONFIRMATION
        static constexpr juce::uint32 allowUndo = 0x0040;          // FOF_ALLOWUNDO
        static constexpr juce::uint32 noConfirmMakeFolder = 0x0200; // FOF_NOCONFIRMMKDIR
        static constexpr juce::uint32 noErrorUi = 0x0400;          // FOF_NOERRORUI
        static constexpr juce::uint32 wantNukeWarning = 0x4000;    // FOF_WANTNUKEWARNING
        static constexpr juce::uint32 noUi = silent | noConfirmation | noErrorUi | noConfirmMakeFolder; // FOF_NO_UI
        static constexpr juce::uint32 recycleOnDelete = 0x00080000; // FOFX_RECYCLEONDELETE
        static constexpr juce::uint32 earlyFailure = 0x00100000;    // FOFX_EARLYFAILURE
        static constexpr juce::uint32 recycleIfPossible = 0x0080;   // TSF_DELETE_RECYCLE_IF_POSSIBLE

        virtual ~WindowsShell() = default;

        /** IFileOperation: SetOperationFlags with operationFlags, DeleteItem of the one file,
            PerformOperations. Before the item is deleted, mayDelete gets the transfer flags
            that the shell hands its progress sink; false refuses the item. */
        virtual Answer deleteWithFileOperation (const juce::String& path, juce::uint32 operationFlags,
                                                const std::function<bool (juce::uint32 transferFlags)>& mayDelete) = 0;

        /** SHFileOperationW: FO_DELETE of the one file with these flags. */
        virtual Answer deleteWithShellOperation (const juce::String& path, juce::uint32 flags) = 0;
    };

    /** The trash as Windows keeps it, over the given shell (which must outlive it). */
    static std::unique_ptr<FileTrash> createWindowsTrash (WindowsShell& shell);
};

} // namespace trellis
