/*
 * Asks the platform for the base folder of shared data and returns its path as text, without
 * creating it.
 */
#include "trellis/audio/DataFolder.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#endif

#include <cstdlib>

juce::String DataFolder::getCommonDocumentsPath()
{
   #if JUCE_WINDOWS
    WCHAR buffer[MAX_PATH + 1] = {};

    // FALSE asks the shell not to create the folder.
    if (SHGetSpecialFolderPathW (nullptr, buffer, CSIDL_COMMON_DOCUMENTS, FALSE))
        return juce::File (juce::String (buffer)).getFullPathName();

    return {};
   #else
    // A relative value is to be ignored, as if it were unset.
    if (const auto* xdgDataHome = std::getenv ("XDG_DATA_HOME"))
    {
        const auto path = juce::String::fromUTF8 (xdgDataHome);

        if (juce::File::isAbsolutePath (path))
            return juce::File (path).getFullPathName();
    }

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (home.getFullPathName().isEmpty())
        return {};

    // For a home of /home/user this gives /home/user/.local/share.
    return home.getChildFile (".local/share").getFullPathName();
   #endif
}
