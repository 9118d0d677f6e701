/*
 * Checks file trashing, opening of addresses and folders, message boxes and save dialogs, partly
 * against the running system and partly against models. The system trash tests look for the moved
 * files under XDG_DATA_HOME, and the launcher tests put a script first on PATH and read back the
 * arguments it wrote. Box and dialog tests start something asynchronous, pump the message loop
 * until it shows, act on it and pump again for the effect. The Windows trash runs over a
 * ModelShell, which logs calls and moves or deletes real files. PATH, the trash folder and the
 * modal component list belong to the whole process, so a test has to leave them usable for the
 * next.
 */
#include "OverlayTestSupport.h"

#include "trellis/gui/FileDialogs.h"
#include "trellis/gui/FileTrash.h"
#include "trellis/gui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <cstdlib>

using trellis::DesktopLauncher;
using trellis::FileTrash;

namespace
{
// Where the system trash is expected to put files. XDG_DATA_HOME has to be set before the tests
// run, because the default given here is empty and no fallback to the home folder is tried.
juce::File trashFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Trash");
}

// A folder that exists for one scope. The random name keeps tests and repeated runs from meeting
// each other's files; what a test has moved to the trash stays there after the folder is gone.
struct ScratchFolder
{
    // Although declared further down, the folder member is initialised before this body runs, so
    // the path is ready to be created.
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    // Under the home folder, because a freedesktop trash takes a file into the home trash when
    // both are on one file system; from elsewhere it could go to a trash that trashFolder() does
    // not look at.
    juce::File folder { juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile ("scratch-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())) };
};
} // namespace

// Expects each file under its own name in the trash. That holds only while the trash has no entry
// of that name yet, since a second one gets another name.
TEST (FileTrash, MovesAFileToTheFreedesktopTrashWithItsRestoreInformation)
{
    ScratchFolder scratch;

    // Names that careless handling would damage: non-ASCII characters, doubled dots before the
    // extension, and a percent sign, quotes and shell characters.
    for (const juce::String& name : { juce::String ("Warm Pad.brp"), juce::String ( juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f Gott \xe2\x99\xab.brp")),
                                     juce::String ("two.dots..brp"), juce::String ("100% \"quoted\" & $(odd).brp") })
    {
        const auto file = scratch.folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText ("preset")) << name;

        const auto result = FileTrash::getSystemInstance().moveToTrash (file);

        EXPECT_EQ (result.outcome, FileTrash::Outcome::moved) << name << ": " << result.error;
        EXPECT_FALSE (file.exists()) << name;
        // A missing file loads as an empty string, so this one comparison covers both the arrival
        // and the content.
        EXPECT_EQ (trashFolder().getChildFile ("files").getChildFile (name).loadFileAsString(), "preset") << name;

        // the restore information names where the file came from
        const auto info = trashFolder().getChildFile ("info").getChildFile (name + ".trashinfo").loadFileAsString();
        EXPECT_TRUE (info.contains ("[Trash Info]")) << name;
        EXPECT_TRUE (info.contains ("Path=")) << name;
    }
}

TEST (FileTrash, KeepsBothFilesWhenTheSameNameIsTrashedTwice)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("Twice.brp");

    // The first move frees the path, so the same File can be written again and trashed under a
    // name that is now taken.
    for (const auto* content : { "first", "second" })
    {
        ASSERT_TRUE (file.replaceWithText (content));
        EXPECT_EQ (FileTrash::getSystemInstance().moveToTrash (file).outcome, FileTrash::Outcome::moved);
    }

    juce::StringArray contents;

    // Matched by a wildcard, because the trash chooses the second file's name. Entries left by an
    // earlier run would match as well and fail the comparison.
    for (const auto& entry : trashFolder().getChildFile ("files").findChildFiles (juce::File::findFiles, false, "Twice*"))
        contents.add (entry.loadFileAsString());

    // Directory listings come in no fixed order, so the contents are sorted before they are
    // compared.
    contents.sort (false);
    EXPECT_EQ (contents, juce::StringArray ({ "first", "second" }));
}

// Two kinds of refusal are kept apart: nothingToMove when there is no such file, and failed, with
// a text for the user, when something is there but stays.
TEST (FileTrash, LeavesWhatItCannotTrashWhereItIsAndSaysSo)
{
    ScratchFolder scratch;
    auto& trash = FileTrash::getSystemInstance();

    // A default-constructed File has an empty path and must be turned away like a file that has
    // vanished.
    EXPECT_EQ (trash.moveToTrash (juce::File()).outcome, FileTrash::Outcome::nothingToMove);
    EXPECT_EQ (trash.moveToTrash (scratch.folder.getChildFile ("vanished.brp")).outcome, FileTrash::Outcome::nothingToMove);

    // a folder is not a preset: it stays, with its contents
    const auto folder = scratch.folder.getChildFile ("Factory");
    // create() makes the missing parent folder too, so this line sets up both Factory and the file
    // in it.
    ASSERT_TRUE (folder.getChildFile ("inside.brp").create());
    const auto folderResult = trash.moveToTrash (folder);
    EXPECT_EQ (folderResult.outcome, FileTrash::Outcome::failed);
    EXPECT_TRUE (folderResult.error.isNotEmpty());
    EXPECT_TRUE (folder.getChildFile ("inside.brp").existsAsFile());

    // a file on a file system that has no trash and cannot get one
    const juce::File readOnly ("/proc/version");
    // Needs a mounted /proc. Without this check a missing file would give nothingToMove and the
    // failure below would be misread.
    ASSERT_TRUE (readOnly.existsAsFile());
    const auto result = trash.moveToTrash (readOnly);
    EXPECT_EQ (result.outcome, FileTrash::Outcome::failed);
    EXPECT_TRUE (result.error.isNotEmpty());
    EXPECT_TRUE (readOnly.existsAsFile());
}

// Tests the check alone; nothing is launched.
TEST (DesktopLauncher, OpensOnlyWebAddresses)
{
    const struct
    {
        const char* address;
        bool accepted;
    } cases[] = {
        { "https://www.brightmoss.example/account/?source=pni", true },
        { "http://brightmoss.example", true },
        { "HTTPS://BRIGHTMOSS.EXAMPLE/NEWS", true },
        { "https://host/a\"$(touch${IFS}x)\"`id`;rm", true },  // never reaches a shell
        { "", false },
        { "#", false },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "www.brightmoss.example", false },
        { "ftp://brightmoss.example", false },
        { " https://brightmoss.example", false },
        { "https://brightmoss.example/a b", false },
        { "https://brightmoss.example/\n--help", false },
        { "-https://brightmoss.example", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DesktopLauncher::isWebAddress (c.address), c.accepted) << c.address;
}

// The system launcher, with xdg-open replaced on PATH by a script that writes down its
// arguments one per line.
class SystemLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        // The arguments go to a temporary file that is then renamed. A rename within one folder
        // happens in one step, so a test that sees xdg-open.args can read it whole.
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                                             "mv \"$0.args.tmp\" \"$0.args\"\n", false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));
        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        // The script's folder comes first so that its xdg-open wins; the old entries stay behind
        // it because the script itself needs mv.
        setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    // PATH is shared by the whole process, so later tests would otherwise look for programs in a
    // folder that is deleted with the fixture.
    void TearDown() override { setenv ("PATH", oldPath.toRawUTF8(), 1); }

    /** What the script received, once it has run. */
    juce::String received()
    {
        const auto args = bin.getChildFile ("xdg-open.args");
        // The handler is a separate process that ends some time after the launcher has returned,
        // hence the wait for its file.
        EXPECT_TRUE (overlaytest::pumpUntil ([&] { return args.existsAsFile(); })) << "waited 30 s for the launched handler";
        const auto text = args.loadFileAsString();
        // Removed so that a later wait cannot be met by an old file and a later check for its
        // absence means something.
        args.deleteFile();
        return text;
    }

    // Must stay above bin, whose initialiser reads this folder; members are initialised in the
    // order they are declared.
    ScratchFolder scratch;
    juce::File bin { scratch.folder.getChildFile ("bin") };
    juce::String oldPath;
};

TEST_F (SystemLauncherTest, HandsTheAddressOverAsOneArgumentWithoutAShell)
{
    // In a shell this would run touch and create "pwned". The separator is ${IFS} because an
    // address with a real space is refused before anything is launched.
    const juce::String address { "https://host/a\"$(touch${IFS}" + scratch.folder.getFullPathName() + "/pwned)\"`id`;|&" };

    ASSERT_TRUE (DesktopLauncher::getSystemInstance().openWebAddress (address));
    // The script writes one line per argument, so an address split in two would show as an extra
    // line break.
    EXPECT_EQ (received(), address + "\n");
    // A shell expanding the address would have run touch before it started the handler, and
    // received() has already waited for the handler.
    EXPECT_FALSE (scratch.folder.getChildFile ("pwned").exists());
}

TEST_F (SystemLauncherTest, OpensAnExistingFolderAndNothingElse)
{
    // A space, a variable and quotes in the name: all three must reach the handler unexpanded, as
    // part of one argument.
    const auto folder = scratch.folder.getChildFile ("My $HOME \"Presets\"");
    ASSERT_TRUE (folder.createDirectory());

    ASSERT_TRUE (DesktopLauncher::getSystemInstance().showFolder (folder));
    EXPECT_EQ (received(), folder.getFullPathName() + "\n");

    EXPECT_FALSE (DesktopLauncher::getSystemInstance().showFolder (scratch.folder.getChildFile ("missing")));
    EXPECT_FALSE (DesktopLauncher::getSystemInstance().openWebAddress ("file:///etc/passwd"));
    overlaytest::watchForAWhile (200); // for a handler that must not start
    // Works because received() deleted the file of the first, successful call.
    EXPECT_FALSE (bin.getChildFile ("xdg-open.args").exists());
}

TEST_F (SystemLauncherTest, ReportsAMissingHandler)
{
    // PATH is replaced here, not extended, and names a folder that was not created, so neither the
    // script nor an installed xdg-open is found. The failure has to show in the return value.
    setenv ("PATH", scratch.folder.getChildFile ("empty").getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (DesktopLauncher::getSystemInstance().openWebAddress ("https://brightmoss.example"));
}

// Replacements nest: each one takes over get() and, when it ends, hands back what was in force
// before it, not simply the system instance.
TEST (ReplaceableService, AReplacementHoldsForItsLifetime)
{
    auto* system = &DesktopLauncher::getSystemInstance();
    EXPECT_EQ (&DesktopLauncher::get(), system);

    {
        overlaytest::RecordingLauncher outer;
        // Declared after the launcher it installs, so it is destroyed first and get() does not
        // refer to a dead object in between.
        const DesktopLauncher::ScopedReplacement useOuter (outer);
        EXPECT_EQ (&DesktopLauncher::get(), &outer);

        {
            overlaytest::RecordingLauncher inner;
            const DesktopLauncher::ScopedReplacement useInner (inner);
            EXPECT_EQ (&DesktopLauncher::get(), &inner);
        }

        EXPECT_EQ (&DesktopLauncher::get(), &outer);
    }

    EXPECT_EQ (&DesktopLauncher::get(), system);
}

namespace
{
// Finds the first alert window among the modal components, or null. The tests use it to wait both
// for a box to open and for it to close, so a box left open by one test would be mistaken for the
// next one's.
juce::AlertWindow* openAlertWindow()
{
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            return window;

    return nullptr;
}
} // namespace

TEST (MessageBoxes, AnswersOneForOkAndZeroForCancel)
{
    for (const auto* button : { "OK", "Cancel" })
    {
        juce::Component over;
        over.setSize (200, 100);
        // Neither of the two possible answers, so it marks that none has come yet.
        int answer = -1;

        trellis::MessageBoxes::getSystemInstance().askOkCancel (&over, "Delete Preset", "Delete Warm Pad?",
                                                                [&] (int result) { answer = result; });
        ASSERT_TRUE (overlaytest::pumpUntil ([] { return openAlertWindow() != nullptr; }));
        EXPECT_EQ (openAlertWindow()->getNumButtons(), 2);
        // Presses the button by its text. The answer comes through the message loop later, not
        // within this call.
        openAlertWindow()->triggerButtonClick (button);

        // The callback writes to a local variable by reference, so the round has to wait for it
        // before that variable goes out of scope.
        ASSERT_TRUE (overlaytest::pumpUntil ([&] { return answer != -1; }));
        EXPECT_EQ (answer, juce::String (button) == "OK" ? 1 : 0);
    }
}

TEST (MessageBoxes, SendsNoAnswerToAComponentThatIsGone)
{
    auto over = std::make_unique<juce::Component>();
    bool answered = false;

    trellis::MessageBoxes::getSystemInstance().askOkCancel (over.get(), "Delete Preset", "Delete Warm Pad?",
                                                            [&] (int) { answered = true; });
    ASSERT_TRUE (overlaytest::pumpUntil ([] { return openAlertWindow() != nullptr; }));
    // The owner goes only once the box is open; the press below then has an answer with no one to
    // receive it.
    over.reset();

    // the box is deleted in the step that hands its answer to the callbacks
    const juce::Component::SafePointer<juce::AlertWindow> box { openAlertWindow() };
    box->triggerButtonClick ("OK");
    EXPECT_TRUE (overlaytest::pumpUntil ([&] { return box == nullptr; })) << "the box was not closed";

    // Tested after the box is gone. Earlier, false could just mean that the callback had not had
    // its turn.
    EXPECT_FALSE (answered);
    EXPECT_EQ (openAlertWindow(), nullptr);
}

TEST (MessageBoxes, ShowsAnErrorWithOneButton)
{
    trellis::MessageBoxes::getSystemInstance().showError (nullptr, "The preset was not saved", "Access denied");
    ASSERT_TRUE (overlaytest::pumpUntil ([] { return openAlertWindow() != nullptr; }));
    EXPECT_EQ (openAlertWindow()->getNumButtons(), 1);
    openAlertWindow()->triggerButtonClick ("OK");
    // Waits for the box to close so that the next test does not find it.
    EXPECT_TRUE (overlaytest::pumpUntil ([] { return openAlertWindow() == nullptr; }));
}

TEST (FileDialogs, ANameWithoutThePatternsExtensionGetsIt)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    struct Case { const char* typed; const char* pattern; const char* saved; };
    // An extension is added, not exchanged: "Notes.txt" becomes "Notes.txt.brp". One that already
    // fits is recognised in either case and kept as typed, so "Warm Pad.BRP" does not become "Warm
    // Pad.BRP.brp".
    const Case cases[] {
        { "Warm Pad", "*.brp", "Warm Pad.brp" },
        { "Warm Pad.brp", "*.brp", "Warm Pad.brp" },
        { "Warm Pad.BRP", "*.brp", "Warm Pad.BRP" },
        // a dot in the name is not an extension of the pattern's kind
        { "Pad v1.2", "*.brp", "Pad v1.2.brp" },
        { "Notes.txt", "*.brp", "Notes.txt.brp" },
        // patterns that name no single extension leave the name alone
        { "Warm Pad", "*", "Warm Pad" },
        { "Warm Pad", "*.brp;*.xml", "Warm Pad" },
        { "Warm Pad", "", "Warm Pad" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (trellis::FileDialogs::withPatternExtension (folder.getChildFile (c.typed), c.pattern),
                   folder.getChildFile (c.saved))
            << c.typed << " with " << c.pattern;

    // An empty File stands for a cancelled dialog; an extension added to it would turn the cancel
    // into a file name.
    EXPECT_EQ (trellis::FileDialogs::withPatternExtension ({}, "*.brp"), juce::File()) << "a cancelled dialog stays cancelled";
}

TEST (FileDialogs, ClosingTheDialogByItsOwnerSendsNoResult)
{
    bool called = false;
    // The returned object owns the open dialog, and destroying it is what ends the dialog.
    auto pending = trellis::FileDialogs::getSystemInstance().askForFileToSave (
        "Save Preset", juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Warm Pad.brp"), "*.brp",
        [&] (const juce::File&) { called = true; });

    // Without a system dialog program the framework shows a dialog box of its own, which
    // closes with its owner; a system dialog's process is ended in the owner's destructor.
    const auto ownBox = ! juce::FileChooser::isPlatformDialogAvailable();
    // Counts modal components of any kind, so it relies on earlier tests having closed theirs.
    const auto dialogIsOpen = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };

    // A system dialog is not a modal component of this process, so there is nothing to wait for in
    // that case.
    if (ownBox)
        EXPECT_TRUE (overlaytest::pumpUntil (dialogIsOpen)) << "no dialog opened";

    pending.reset();

    if (ownBox)
        EXPECT_TRUE (overlaytest::pumpUntil ([&] { return ! dialogIsOpen(); })) << "the dialog did not close with its owner";

    // A result already posted would be delivered here; without this step the check below could
    // pass too early.
    EXPECT_TRUE (overlaytest::deliverPostedMessages());
    EXPECT_FALSE (called);
}

//==============================================================================
// The Windows trash, over a shell of the test's own: which calls it makes, with which flags,
// and what it makes of the answers.

namespace
{
using Shell = FileTrash::WindowsShell;

/** A shell that behaves as Windows does for a drive with or without a recycle bin. */
struct ModelShell : public Shell
{
    // The bin folder has to exist before the first file is moved into it.
    explicit ModelShell (const juce::File& binFolder) : bin (binFolder) { bin.createDirectory(); }

    Answer deleteWithFileOperation (const juce::String& path, juce::uint32 flags,
                                    const std::function<bool (juce::uint32)>& mayDelete) override
    {
        // Logged before the availability check, so a test sees the attempt even when the answer is
        // unavailable.
        calls.add ("file operation " + juce::String::toHexString ((int) flags));

        if (! hasFileOperation)
            return Answer::unavailable;

        // the engine hands the sink the item's transfer flags, without "recycle if possible"
        // when the item would be deleted for good
        if (! mayDelete (hasRecycleBin ? recycleIfPossible : 0u))
            return Answer::aborted;

        // If the caller agreed to a deletion without a recycle bin, the file really would be lost
        // here, and the tests would notice.
        return remove (path, (flags & allowUndo) != 0 && hasRecycleBin) ? Answer::done : Answer::failed;
    }

    Answer deleteWithShellOperation (const juce::String& path, juce::uint32 flags) override
    {
        calls.add ("shell operation " + juce::String::toHexString ((int) flags));

        // Returns before touching the file, so the answer and the disk disagree.
        if (reportsSuccessButKeepsFiles)
            return Answer::done;

        const auto recycles = (flags & allowUndo) != 0 && hasRecycleBin;

        // The warning appears when the file would be deleted for good and the caller asked to be
        // warned. Without that flag the model deletes without a question.
        if (! recycles && (flags & wantNukeWarning) != 0)
        {
            ++warnings;

            if (! userAgreesToPermanentDelete)
                return Answer::aborted;
        }

        return remove (path, recycles) ? Answer::done : Answer::failed;
    }

    // Acts on real files, so tests can check the disk as well as the calls: recycling moves the
    // file into the bin under its own name, otherwise it is deleted.
    bool remove (const juce::String& path, bool recycle)
    {
        const juce::File file (path);
        return recycle ? file.moveFileTo (bin.getChildFile (file.getFileName())) : file.deleteFile();
    }

    const juce::File bin;
    // The defaults describe a drive with a recycle bin and the file operation at hand; a test
    // changes just what its case needs. Agreement to a permanent deletion has to be switched on.
    bool hasFileOperation = true, hasRecycleBin = true, userAgreesToPermanentDelete = false, reportsSuccessButKeepsFiles = false;
    int warnings = 0;
    juce::StringArray calls;
};

// The exact flags expected. Tests compare them as hex text in the call log, so one flag more or
// less fails them.
constexpr auto fileOperationFlags = Shell::allowUndo | Shell::noUi | Shell::recycleOnDelete | Shell::earlyFailure;
// This route has no callback through which the caller could refuse a deletion, so wantNukeWarning
// takes over that part.
constexpr auto shellOperationFlags = Shell::allowUndo | Shell::noConfirmation | Shell::wantNukeWarning | Shell::silent
                                     | Shell::noErrorUi;
} // namespace

TEST (WindowsTrashOverAShell, RecyclesWithUndoAndWithoutUiThroughTheFileOperation)
{
    ScratchFolder scratch;
    ModelShell shell (scratch.folder.getChildFile ("bin"));
    // The trash works on this very shell object, as the calls logged in it later show, so the
    // shell is declared first and outlives it.
    const auto trash = FileTrash::createWindowsTrash (shell);
    const auto file = scratch.folder.getChildFile ("Warm Pad.brp");
    ASSERT_TRUE (file.replaceWithText ("preset"));

    const auto result = trash->moveToTrash (file);

    EXPECT_EQ (result.outcome, FileTrash::Outcome::moved) << result.error;
    // A list of exactly one entry: a further attempt through the shell operation would fail this
    // too.
    EXPECT_EQ (shell.calls, juce::StringArray ("file operation " + juce::String::toHexString ((int) fileOperationFlags)));
    EXPECT_EQ (shell.bin.getChildFile ("Warm Pad.brp").loadFileAsString(), "preset");
    EXPECT_FALSE (file.exists());
}

TEST (WindowsTrashOverAShell, LeavesAFileNoRecycleBinTakesWhereItIsWithoutAskingAndSaysSo)
{
    ScratchFolder scratch;
    ModelShell shell (scratch.folder.getChildFile ("bin"));
    // Without a bin the model offers transfer flags of 0. The trash must refuse those, which makes
    // the operation answer aborted and the result failed.
    shell.hasRecycleBin = false;
    const auto trash = FileTrash::createWindowsTrash (shell);
    const auto file = scratch.folder.getChildFile ("On a share.brp");
    ASSERT_TRUE (file.replaceWithText ("preset"));

    const auto result = trash->moveToTrash (file);

    EXPECT_EQ (result.outcome, FileTrash::Outcome::failed);
    EXPECT_TRUE (result.error.contains ("left where it is")) << result.error;
    EXPECT_TRUE (result.error.contains ("On a share.brp")) << result.error;
    EXPECT_EQ (file.loadFileAsString(), "preset");
    // Warnings are counted in the shell operation alone, so zero fits with that route not being
    // taken.
    EXPECT_EQ (shell.warnings, 0);
    EXPECT_EQ (shell.calls.size(), 1) << "a refused item must not be tried another way";
}

TEST (WindowsTrashOverAShell, WithoutTheFileOperationTheShellMustWarnBeforeAnyPermanentDelete)
{
    struct Case
    {
        bool hasRecycleBin, userAgrees;
        FileTrash::Outcome outcome;
        // Whether the file is still on disk afterwards. It is listed apart from the outcome
        // because moved also covers a deletion the user agreed to.
        bool fileStays;
        int warnings;
    };

    const Case cases[] = {
        { true, false, FileTrash::Outcome::moved, false, 0 },
        // the user is asked, and a "No" keeps the file
        { false, false, FileTrash::Outcome::failed, true, 1 },
        // only the user's own "Yes" to the shell's warning deletes it for good
        { false, true, FileTrash::Outcome::moved, false, 1 },
    };

    for (const auto& c : cases)
    {
        // A new folder and shell for each case, so the warning count and the call log start empty.
        ScratchFolder scratch;
        ModelShell shell (scratch.folder.getChildFile ("bin"));
        shell.hasFileOperation = false;
        shell.hasRecycleBin = c.hasRecycleBin;
        shell.userAgreesToPermanentDelete = c.userAgrees;
        const auto trash = FileTrash::createWindowsTrash (shell);
        const auto file = scratch.folder.getChildFile ("Preset.brp");
        ASSERT_TRUE (file.replaceWithText ("preset"));

        const auto result = trash->moveToTrash (file);

        const auto label = juce::String ("bin ") + (c.hasRecycleBin ? "yes" : "no") + ", user " + (c.userAgrees ? "yes" : "no");
        EXPECT_EQ (result.outcome, c.outcome) << label << ": " << result.error;
        EXPECT_EQ (file.existsAsFile(), c.fileStays) << label;
        EXPECT_EQ (shell.warnings, c.warnings) << label;
        // The order matters: the file operation is tried first and answers unavailable, and then
        // the shell operation follows.
        const juce::String both[] { "file operation " + juce::String::toHexString ((int) fileOperationFlags),
                                    "shell operation " + juce::String::toHexString ((int) shellOperationFlags) };
        EXPECT_EQ (shell.calls, juce::StringArray (both, 2)) << label;
    }

    // the flags that confirm nothing must also ask for the warning
    EXPECT_NE (shellOperationFlags & Shell::wantNukeWarning, 0u);
}

TEST (WindowsTrashOverAShell, CountsAFileAsTrashedOnlyWhenItIsGone)
{
    ScratchFolder scratch;
    ModelShell shell (scratch.folder.getChildFile ("bin"));
    // as Wine does for a file it cannot recycle
    shell.hasFileOperation = false;
    // The shell answers done while the file stays, so the trash has to look at the disk before it
    // reports moved.
    shell.reportsSuccessButKeepsFiles = true;
    const auto trash = FileTrash::createWindowsTrash (shell);
    const auto file = scratch.folder.getChildFile ("Kept.brp");
    ASSERT_TRUE (file.replaceWithText ("preset"));

    const auto result = trash->moveToTrash (file);
    EXPECT_EQ (result.outcome, FileTrash::Outcome::failed);
    EXPECT_TRUE (result.error.contains ("left where it is")) << result.error;
    EXPECT_TRUE (file.existsAsFile());

    // and asks the shell nothing about what is no file
    shell.calls.clear();
    EXPECT_EQ (trash->moveToTrash (scratch.folder.getChildFile ("vanished.brp")).outcome, FileTrash::Outcome::nothingToMove);
    EXPECT_EQ (trash->moveToTrash (scratch.folder).outcome, FileTrash::Outcome::failed);
    EXPECT_TRUE (scratch.folder.isDirectory());
    EXPECT_TRUE (shell.calls.isEmpty());
}
