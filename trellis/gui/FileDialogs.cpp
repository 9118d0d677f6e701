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

        // The chooser drops its completion when it is destroyed, so done cannot outlive this.
        chooser.launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& finished)
        {
            if (done != nullptr)
                done (finished.getResult());
        });
    }

private:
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

FileDialogs& FileDialogs::getSystemInstance()
{
    static SystemFileDialogs instance;
    return instance;
}

} // namespace trellis
