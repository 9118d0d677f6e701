#include "trellis/gui/DesktopLauncher.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <sys/types.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;
#endif

namespace trellis
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
/** The first executable of that name on PATH, or an empty text. */
juce::String findOnPath (const juce::String& program)
{
    auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (program);

        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

/** Starts program with one argument, detached (its parent exits at once, so nothing is left
    for this process to reap later), without a shell. */
bool startDetached (const juce::String& program, const juce::String& argument)
{
    const auto executable = findOnPath (program);

    if (executable.isEmpty())
        return false;

    // Everything the children need is prepared before the fork: a host's process has many
    // threads, and a forked child may only make async-signal-safe calls until it executes.
    const juce::CharPointer_UTF8 executableText = executable.toUTF8();
    const juce::CharPointer_UTF8 argumentText = argument.toUTF8();
    char* const arguments[] = { const_cast<char*> (executableText.getAddress()),
                                const_cast<char*> (argumentText.getAddress()), nullptr };

    const auto child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        setsid();
        const auto grandchild = fork();

        if (grandchild == 0)
        {
            execve (arguments[0], arguments, environ);
            _exit (127);
        }

        _exit (grandchild < 0 ? 1 : 0);
    }

    int status = 0;

    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#endif

class SystemLauncher final : public DesktopLauncher
{
public:
    bool openWebAddress (const juce::String& address) override
    {
        if (! isWebAddress (address))
            return false;

       #if JUCE_LINUX || JUCE_BSD
        return startDetached ("xdg-open", address);
       #else
        return juce::URL (address).launchInDefaultBrowser();
       #endif
    }

    bool showFolder (const juce::File& folder) override
    {
        if (! folder.isDirectory())
            return false;

       #if JUCE_LINUX || JUCE_BSD
        return startDetached ("xdg-open", folder.getFullPathName());
       #else
        folder.revealToUser();
        return true;
       #endif
    }
};
} // namespace

bool DesktopLauncher::isWebAddress (const juce::String& address)
{
    juce::String rest;

    if (address.startsWithIgnoreCase ("https://"))
        rest = address.substring (8);
    else if (address.startsWithIgnoreCase ("http://"))
        rest = address.substring (7);
    else
        return false;

    // a host must follow the scheme
    if (rest.isEmpty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#')
        return false;

    for (auto character : address)
        if (character <= ' ' || character == 0x7f)
            return false;

    return true;
}

DesktopLauncher& DesktopLauncher::getSystemInstance()
{
    static SystemLauncher instance;
    return instance;
}

} // namespace trellis
