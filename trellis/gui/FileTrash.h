#pragma once

#include "trellis/gui/ReplaceableService.h"

#include <juce_core/juce_core.h>

namespace trellis
{

/** Moves files to the user's trash, from where a file manager can restore them.

    On Linux the file goes to the freedesktop trash with its restore information; elsewhere
    to the system's recycle bin. A file that cannot be trashed stays where it is and the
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
};

} // namespace trellis
