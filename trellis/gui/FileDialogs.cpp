/*
 * Shows an asynchronous save dialog and passes the caller one final file. Constructing the pending
 * dialog launches the chooser; its result goes through withPatternExtension, and if that changed
 * the name to one that exists, a second question decides. The chooser's callback ends with its
 * owner, while the second question relies on a weak pointer to notice that the owner is gone.
 */
#include "trellis/gui/FileDialogs.h"

namespace trellis
{
namespace
{
class SystemSaveDialog final : public FileDialogs::PendingDialog
{
public:
    SystemSaveDialog (const juce::String& title, const juce::File& initialFile, const juce::String& pattern,
                      FileDialogs::Completion done)
        : chooser (title, initialFile, pattern)
    {
        constexpr int flags = juce::FileBrowserComponent::saveMode
                              | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting;

        // The chooser drops its completion when it is destroyed, so done cannot outlive this;
        // the overwrite question can, so its answer checks that this still exists.
        chooser.launchAsync (flags, [done = std::move (done), pattern, alive = std::weak_ptr<bool> (alive)] (const juce::FileChooser& finished)
        {
            const auto typed = finished.getResult();
            const auto completed = FileDialogs::withPatternExtension (typed, pattern);

            // A cancelled chooser gives File(), which comes back from withPatternExtension
            // unchanged and so reaches done through this branch too.
            if (completed == typed || ! completed.exists())
            {
                if (done != nullptr)
                    done (completed);

                return;
            }

            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon,
                                                TRANS ("File already exists"),
                                                TRANS ("There's already a file called: FLNM").replace ("FLNM", completed.getFullPathName())
                                                    + "\n\n" + TRANS ("Are you sure you want to overwrite it?"),
                                                TRANS ("Overwrite"), TRANS ("Cancel"), nullptr,
                                                juce::ModalCallbackFunction::create ([done, completed, alive] (int answer)
                                                {
                                                    // The owner may have destroyed the dialog while the
                                                    // question was open; done may then refer to things
                                                    // that no longer exist.
                                                    if (alive.expired() || done == nullptr)
                                                        return;

                                                    // Declining ends the request as a cancel; the
                                                    // chooser is not shown again.
                                                    done (answer == 1 ? completed : juce::File());
                                                }));
        });
    }

private:
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    juce::FileChooser chooser;
};

class SystemFileDialogs final : public FileDialogs
{
public:
    std::unique_ptr<PendingDialog> askForFileToSave (const juce::String& title, const juce::File& initialFile,
                                                     const juce::String& pattern, Completion done) override
    {
        return std::make_unique<SystemSaveDialog> (title, initialFile, pattern, std::move (done));
    }
};
} // namespace

juce::File FileDialogs::withPatternExtension (const juce::File& chosen, const juce::String& pattern)
{
    // "*.ext" leaves ".ext". "*.wav;*.aif" leaves ".wav;*.aif" and "*.*" leaves ".*", both refused
    // for the characters they contain; "*." leaves a lone dot, refused for its length.
    const auto extension = pattern.trim().fromFirstOccurrenceOf ("*", false, false);
    const auto isSingleExtension = pattern.trim().startsWith ("*.") && extension.length() > 1
                                   && ! extension.containsAnyOf ("*?;, ");

    if (chosen == juce::File() || ! isSingleExtension || chosen.hasFileExtension (extension))
        return chosen;

    // The extension is appended, not swapped in: with "*.ext", "Pad v1.2" becomes "Pad v1.2.ext",
    // where replacing would lose the ".2".
    return chosen.getSiblingFile (chosen.getFileName() + extension);
}

FileDialogs& FileDialogs::getSystemInstance()
{
    static SystemFileDialogs instance;
    return instance;
}

} // namespace trellis
