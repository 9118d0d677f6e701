#include "trellis/gui/FileTrash.h"

#if JUCE_LINUX || JUCE_BSD
 #include <gio/gio.h>
#endif

namespace trellis
{
namespace
{
class SystemTrash final : public FileTrash
{
public:
    Result moveToTrash (const juce::File& file) override
    {
        if (file.getFullPathName().isEmpty() || ! (file.exists() || file.isSymbolicLink()))
            return { Outcome::nothingToMove, {} };

        if (file.isDirectory() && ! file.isSymbolicLink())
            return { Outcome::failed, "\"" + file.getFileName() + "\" is a folder, not a file." };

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
        if (file.moveToTrash())
            return { Outcome::moved, {} };

        return { Outcome::failed, "The file could not be moved to the recycle bin." };
       #endif
    }
};
} // namespace

FileTrash& FileTrash::getSystemInstance()
{
    static SystemTrash instance;
    return instance;
}

} // namespace trellis
