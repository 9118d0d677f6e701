/* Without a window manager the virtual display answers some of the framework's window
   requests with errors that Xlib's default handler turns into an exit. Kept apart from the
   framework's sources: Xlib's names clash with the framework's. */
#include <X11/Xlib.h>

static int ignoreXError (Display* display, XErrorEvent* error)
{
    (void) display;
    (void) error;
    return 0;
}

void plinthIgnoreXErrors (void)
{
    XSetErrorHandler (ignoreXError);
}
