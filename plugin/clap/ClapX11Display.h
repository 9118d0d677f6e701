#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's own X connection, for the few calls that its window layer leaves out
    when the editor lives in a host's window. Message thread only. */
class ClapX11Display
{
public:
    /** Sends the requests waiting in the connection's buffer. The framework flushes when it
        reads events, so without this a map, unmap or resize made between two events
        would wait in the buffer until the next one arrives. */
    static void flush();

    /** The colormap of the component's window; 0 when it has no window.

        The framework creates one for every native window on Linux and never frees it, so
        each editor opened and closed would leave one in the X server for the rest of the
        host's session: read it while the window exists, free it once it is gone. */
    static unsigned long colormapOf (juce::Component& component);

    static void freeColormap (unsigned long colormap);
};
