#pragma once

#include "trellis/gui/ReplaceableService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace trellis
{

/** The system's file chooser, asked for a file to save to.

    The chosen name is completed with the pattern's extension when it lacks it; when the
    completed name is a file that exists, the user is asked before it is chosen, since the
    dialog's own warning only covered the name as typed.

    The dialog lasts as long as the object that askForFileToSave returns: destroying it
    closes the dialog, and its completion never runs, so an owner that keeps the object as
    a member is never called back after its end. Message thread only.
*/
class FileDialogs : public ReplaceableService<FileDialogs>
{
public:
    struct PendingDialog
    {
        virtual ~PendingDialog() = default;
    };

    /** Receives the chosen file, or a File() when the dialog was cancelled. */
    using Completion = std::function<void (const juce::File&)>;

    /** A save dialog that starts at initialFile, shows files matching pattern and asks
        before it lets the user pick a file that exists. */
    virtual std::unique_ptr<PendingDialog> askForFileToSave (const juce::String& title, const juce::File& initialFile,
                                                             const juce::String& pattern, Completion done) = 0;

    static FileDialogs& getSystemInstance();

    /** chosen with the extension of a single "*.ext" pattern added when it does not end in
        it, as the Windows dialog does by itself: a name typed without it ("Pad v1.2") must not
        be saved where the pattern never lists it. Any other pattern keeps chosen as it is. */
    static juce::File withPatternExtension (const juce::File& chosen, const juce::String& pattern);
};

} // namespace trellis
