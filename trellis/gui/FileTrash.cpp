#include "trellis/gui/FileTrash.h"

#include <optional>

#if JUCE_LINUX || JUCE_BSD
 #include <gio/gio.h>
#elif JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <shellapi.h>
 #include <shobjidl.h>
#endif

namespace trellis
{
namespace
{
using Outcome = FileTrash::Outcome;
using Result = FileTrash::Result;
using WindowsShell = FileTrash::WindowsShell;

/** What every trash answers before it asks the system: nothing there, or a folder. */
std::optional<Result> answerWithoutTheSystem (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! (file.exists() || file.isSymbolicLink()))
        return Result { Outcome::nothingToMove, {} };

    if (file.isDirectory() && ! file.isSymbolicLink())
        return Result { Outcome::failed, "\"" + file.getFileName() + "\" is a folder, not a file." };

    return std::nullopt;
}

bool isStillThere (const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}

//==============================================================================
/** The recycle bin, through the Windows shell.

    The framework's own move to the trash asks the shell to recycle with undo but also to
    confirm nothing, which includes the shell's warning before a permanent delete: where no
    recycle bin takes the file (a network share, many removable drives, a file too large for
    the bin) the shell deletes it outright, without a word. Here the shell's file operation
    recycles with undo and without any UI, and its progress sink refuses every item that the
    shell would not recycle, so such a file stays where it is. Where the shell has no file
    operation (Wine implements none), its older call is asked to recycle with undo and to
    warn before a permanent delete, so at worst the user is asked first. Either way the file
    counts as trashed only when the shell reports success and the file is gone: Wine, for one,
    reports success for a file it could not recycle and leaves it where it is.
*/
class WindowsTrash final : public FileTrash
{
public:
    static constexpr juce::uint32 fileOperationFlags =
        WindowsShell::allowUndo | WindowsShell::noUi | WindowsShell::recycleOnDelete | WindowsShell::earlyFailure;

    static constexpr juce::uint32 shellOperationFlags = WindowsShell::allowUndo | WindowsShell::noConfirmation
                                                        | WindowsShell::wantNukeWarning | WindowsShell::silent
                                                        | WindowsShell::noErrorUi;

    explicit WindowsTrash (WindowsShell& shellToUse) : shell (shellToUse) {}

    Result moveToTrash (const juce::File& file) override
    {
        if (const auto early = answerWithoutTheSystem (file))
            return *early;

        using Answer = WindowsShell::Answer;
        const auto path = file.getFullPathName();

        auto answer = shell.deleteWithFileOperation (path, fileOperationFlags, [] (juce::uint32 transferFlags)
        {
            // the shell clears this flag for an item that it would delete for good
            return (transferFlags & WindowsShell::recycleIfPossible) != 0;
        });

        if (answer == Answer::unavailable)
            answer = shell.deleteWithShellOperation (path, shellOperationFlags);

        const auto name = "\"" + file.getFileName() + "\"";
        const auto stillThere = isStillThere (file);

        if (answer == Answer::done && ! stillThere)
            return { Outcome::moved, {} };

        if (! stillThere)
            return { Outcome::failed, name + " was removed, but Windows reported an error: it may not be in the recycle bin." };

        if (answer == Answer::done || answer == Answer::aborted)
            return { Outcome::failed, "The recycle bin did not take " + name + ", so it was left where it is. "
                                      "Its drive may have no recycle bin." };

        return { Outcome::failed, "Windows could not move " + name + " to the recycle bin; it was left where it is." };
    }

private:
    WindowsShell& shell;
};

//==============================================================================
#if JUCE_WINDOWS
static_assert (WindowsShell::silent == FOF_SILENT && WindowsShell::noConfirmation == FOF_NOCONFIRMATION
               && WindowsShell::allowUndo == FOF_ALLOWUNDO && WindowsShell::noConfirmMakeFolder == FOF_NOCONFIRMMKDIR
               && WindowsShell::noErrorUi == FOF_NOERRORUI && WindowsShell::wantNukeWarning == FOF_WANTNUKEWARNING
               && WindowsShell::noUi == FOF_NO_UI && WindowsShell::recycleOnDelete == FOFX_RECYCLEONDELETE
               && WindowsShell::earlyFailure == FOFX_EARLYFAILURE
               && WindowsShell::recycleIfPossible == TSF_DELETE_RECYCLE_IF_POSSIBLE);

/** Hands each item about to be deleted to mayDelete. Lives on the caller's stack for one
    operation, so its reference count only answers the shell. */
class DeleteGuard final : public IFileOperationProgressSink
{
public:
    explicit DeleteGuard (const std::function<bool (juce::uint32)>& decide) : mayDelete (decide) {}

    HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;

        if (IsEqualIID (riid, IID_IUnknown) || IsEqualIID (riid, __uuidof (IFileOperationProgressSink)))
        {
            *object = static_cast<IFileOperationProgressSink*> (this);
            AddRef();
            return S_OK;
        }

        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG) ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG) --references; }

    HRESULT STDMETHODCALLTYPE PreDeleteItem (DWORD flags, IShellItem*) override
    {
        return mayDelete ((juce::uint32) flags) ? S_OK : HRESULT_FROM_WIN32 (ERROR_CANCELLED);
    }

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations (HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem (DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem (DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreMoveItem (DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem (DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreCopyItem (DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem (DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostDeleteItem (DWORD, IShellItem*, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreNewItem (DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem (DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateProgress (UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    const std::function<bool (juce::uint32)>& mayDelete;
    long references = 1;
};

template <typename Interface>
struct Released
{
    ~Released()
    {
        if (pointer != nullptr)
            pointer->Release();
    }

    Interface* pointer = nullptr;
};

class SystemWindowsShell final : public WindowsShell
{
public:
    Answer deleteWithFileOperation (const juce::String& path, juce::uint32 operationFlags,
                                    const std::function<bool (juce::uint32)>& mayDelete) override
    {
        const auto initialised = CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const auto answer = performDelete (path, operationFlags, mayDelete);

        if (SUCCEEDED (initialised))
            CoUninitialize();

        return answer;
    }

    Answer deleteWithShellOperation (const juce::String& path, juce::uint32 flags) override
    {
        // a list of paths, each ended by a zero, the whole list by one more
        std::wstring from (path.toWideCharPointer());
        from.push_back (L'\0');

        SHFILEOPSTRUCTW operation {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = (FILEOP_FLAGS) flags;

        const auto result = SHFileOperationW (&operation);

        if (operation.fAnyOperationsAborted)
            return Answer::aborted;

        return result == 0 ? Answer::done : Answer::failed;
    }

private:
    static Answer performDelete (const juce::String& path, juce::uint32 operationFlags,
                                 const std::function<bool (juce::uint32)>& mayDelete)
    {
        // until the operation runs nothing has happened, so any refusal means "unavailable"
        Released<IFileOperation> operation;

        if (FAILED (CoCreateInstance (CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS (&operation.pointer))))
            return Answer::unavailable;

        if (FAILED (operation.pointer->SetOperationFlags ((DWORD) operationFlags)))
            return Answer::unavailable;

        Released<IShellItem> item;

        if (FAILED (SHCreateItemFromParsingName (path.toWideCharPointer(), nullptr, IID_PPV_ARGS (&item.pointer))))
            return Answer::failed;

        // without the guard a file that cannot be recycled would be deleted for good
        DeleteGuard guard (mayDelete);
        DWORD cookie = 0;

        if (FAILED (operation.pointer->Advise (&guard, &cookie)))
            return Answer::unavailable;

        auto answer = Answer::unavailable;

        if (SUCCEEDED (operation.pointer->DeleteItem (item.pointer, nullptr)))
        {
            const auto performed = operation.pointer->PerformOperations();
            BOOL aborted = FALSE;

            if (performed == E_NOTIMPL)
                answer = Answer::unavailable;
            else if (SUCCEEDED (operation.pointer->GetAnyOperationsAborted (&aborted)) && aborted)
                answer = Answer::aborted;
            else
                answer = SUCCEEDED (performed) ? Answer::done : Answer::failed;
        }

        operation.pointer->Unadvise (cookie);
        return answer;
    }
};
#endif

//==============================================================================
class SystemTrash final : public FileTrash
{
public:
    Result moveToTrash (const juce::File& file) override
    {
        if (const auto early = answerWithoutTheSystem (file))
            return *early;

       #if JUCE_LINUX || JUCE_BSD
        // The framework's Linux trash writes no restore information and fails when no trash
        // folder exists yet; GIO's local backend does both properly, without a session bus.
        GFile* location = g_file_new_for_path (file.getFullPathName().toRawUTF8());
        GError* error = nullptr;
        const auto trashed = g_file_trash (location, nullptr, &error) != FALSE;
        g_object_unref (location);

        if (trashed)
            return { Outcome::moved, {} };

        juce::String reason { error != nullptr ? juce::String::fromUTF8 (error->message) : juce::String ("Unknown error") };

        if (error != nullptr)
            g_error_free (error);

        return { Outcome::failed, reason };
       #else
        if (file.moveToTrash() && ! isStillThere (file))
            return { Outcome::moved, {} };

        return { Outcome::failed, "The file could not be moved to the trash." };
       #endif
    }
};
} // namespace

std::unique_ptr<FileTrash> FileTrash::createWindowsTrash (WindowsShell& shell)
{
    return std::make_unique<WindowsTrash> (shell);
}

FileTrash& FileTrash::getSystemInstance()
{
   #if JUCE_WINDOWS
    static SystemWindowsShell shell;
    static WindowsTrash instance (shell);
   #else
    static SystemTrash instance;
   #endif
    return instance;
}

} // namespace trellis
