#pragma once

#include <juce_core/juce_core.h>

/** The machine's shared documents location that the maker's data tree lives under.

    Windows: the shell's common documents folder. Linux: the user's data folder,
    $XDG_DATA_HOME, or ~/.local/share when that is unset or not an absolute path.
*/
class DataFolder
{
public:
    /** The full path of the location, or an empty text when the system cannot say. */
    static juce::String getCommonDocumentsPath();
};
