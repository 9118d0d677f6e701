#pragma once

#include "trellis/gui/ReplaceableService.h"

#include <juce_core/juce_core.h>

namespace trellis
{

/** Hands a web address to the default browser, or a folder to the default file manager.

    On Linux both go to xdg-open as one argument of a process started without a shell, so
    no character of an address or a path can become a command; the process is detached and
    reaped at once. On Windows the shell opens the address in the default browser and shows
    the folder selected in its parent's Explorer window. Only http and https addresses are
    ever opened: an address from the news file or anywhere else that names another scheme
    (file:, javascript:, a bare path) is refused. A handler that fails to start is reported
    as false and otherwise ignored.
*/
class DesktopLauncher : public ReplaceableService<DesktopLauncher>
{
public:
    virtual bool openWebAddress (const juce::String& address) = 0;

    /** Opens an existing folder in the file manager. */
    virtual bool showFolder (const juce::File& folder) = 0;

    /** An http or https address with a host, and no spaces or control characters. */
    static bool isWebAddress (const juce::String& address);

    static DesktopLauncher& getSystemInstance();
};

} // namespace trellis
