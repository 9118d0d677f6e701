#pragma once

#include "clap/ext/gui.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What embedding the editor in a host's window asks of the platform's window system: the
    one part of the CLAP module that differs between Linux (X11) and Windows (win32), with
    an implementation file for each. Message thread only.

    On Linux nothing in a host reads the framework's X connection, so the module delivers
    the framework's messages and X events itself from the host's timers, and sends its own
    requests to the server when it has made them. On Windows the framework's windows belong
    to the host's main thread, whose message loop delivers their messages like the host's
    own: no host timer is needed, and the module never runs that loop itself.
*/
class ClapWindowSystem
{
public:
    /** The clap.gui window API that the editor embeds through. */
    static const char* api() noexcept;

    /** The native handle of the host's window that the editor goes into; null when the
        window is not of this platform's API or has no handle. */
    static void* parentHandle (const clap_window_t& window) noexcept;

    /** True when only the host's timers bring the framework its events, so that an editor
        cannot work in a host that offers none. */
    static bool eventsNeedHostTimer() noexcept;

    /** Delivers the framework's waiting messages, and its X events on Linux. */
    static void dispatchPendingEvents();

    /** Sends the window and drawing requests made so far to the window system now. The
        framework's X connection flushes only when it reads events, so without this a map,
        unmap or resize made between two events would wait for the next one. */
    static void flush();

    /** Takes a component's native window off the desktop with what it leaves behind. The
        framework creates an X colormap for every native window on Linux and never frees
        it, so each editor opened and closed would leave one in the X server for the rest
        of the host's session. */
    static void removeFromDesktop (juce::Component& component);
};
