#include "X11TestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <set>

namespace
{
std::atomic<int> errors { 0 };

int countError (Display*, XErrorEvent* error)
{
    // Without a window manager the atoms of its window properties do not exist, and the
    // framework's property requests for them fail with BadAtom: the display's fault.
    if (error->error_code != BadAtom)
        ++errors;

    return 0;
}

Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

X11TestWindow::X11TestWindow (int width, int height)
{
    XInitThreads();
    auto* d = XOpenDisplay (nullptr);

    if (d == nullptr)
        return;

    XSetErrorHandler (countError);
    display = d;

    const auto screen = DefaultScreen (d);
    window = XCreateSimpleWindow (d, RootWindow (d, screen), 0, 0, (unsigned) width, (unsigned) height, 0,
                                  BlackPixel (d, screen), WhitePixel (d, screen));
    XStoreName (d, window, "Plinth test host");
    XMapWindow (d, window);
    XSync (d, False);
}

X11TestWindow::~X11TestWindow()
{
    if (display == nullptr)
        return;

    XDestroyWindow (asDisplay (display), window);
    XCloseDisplay (asDisplay (display));
}

std::vector<X11TestWindow::Child> X11TestWindow::children() const
{
    std::vector<Child> result;

    if (display == nullptr)
        return result;

    auto* d = asDisplay (display);
    XSync (d, False);

    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, window, &root, &parent, &list, &count) == 0)
        return result;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (d, list[i], &attributes) != 0)
            result.push_back ({ list[i], attributes.width, attributes.height, attributes.map_state == IsViewable });
    }

    if (list != nullptr)
        XFree (list);

    return result;
}

void X11TestWindow::resize (int width, int height)
{
    if (display == nullptr)
        return;

    XResizeWindow (asDisplay (display), window, (unsigned) width, (unsigned) height);
    XSync (asDisplay (display), False);
}

void X11TestWindow::dragInside (const Child& child, int fromX, int fromY, int toX, int toY)
{
    if (display == nullptr)
        return;

    auto* d = asDisplay (display);
    int originX = 0, originY = 0;
    Window unused = 0;
    XTranslateCoordinates (d, child.window, DefaultRootWindow (d), 0, 0, &originX, &originY, &unused);
    dragOnScreen (originX + fromX, originY + fromY, originX + toX, originY + toY);
}

void X11TestWindow::dragOnScreen (int fromX, int fromY, int toX, int toY)
{
    if (display == nullptr)
        return;

    auto* d = asDisplay (display);
    constexpr int steps = 8;
    XTestFakeMotionEvent (d, -1, fromX, fromY, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, 30);

    for (int i = 1; i <= steps; ++i)
        XTestFakeMotionEvent (d, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, 15);

    XTestFakeButtonEvent (d, 1, False, 30);
    XSync (d, False);
}

int X11TestWindow::coloursIn (const Child& child) const
{
    if (display == nullptr || ! child.mapped)
        return 0;

    auto* d = asDisplay (display);
    auto* image = XGetImage (d, child.window, 0, 0, (unsigned) child.width, (unsigned) child.height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 0;

    std::set<unsigned long> colours;

    for (int y = 0; y < child.height; y += 3)
        for (int x = 0; x < child.width; x += 3)
            colours.insert (XGetPixel (image, x, y));

    XDestroyImage (image);
    return (int) colours.size();
}

std::map<std::string, long> X11TestWindow::serverResources() const
{
    std::map<std::string, long> result;

    if (display == nullptr)
        return result;

    auto* d = asDisplay (display);
    int eventBase = 0, errorBase = 0;

    if (! XResQueryExtension (d, &eventBase, &errorBase))
        return result;

    XSync (d, False);

    int numClients = 0;
    XResClient* clients = nullptr;

    if (XResQueryClients (d, &numClients, &clients) == 0)
        return result;

    for (int i = 0; i < numClients; ++i)
    {
        int numTypes = 0;
        XResType* types = nullptr;

        if (XResQueryClientResources (d, clients[i].resource_base, &numTypes, &types) == 0)
            continue;

        for (int t = 0; t < numTypes; ++t)
        {
            if (auto* name = XGetAtomName (d, types[t].resource_type))
            {
                result[name] += (long) types[t].count;
                XFree (name);
            }
        }

        XFree (types);
    }

    XFree (clients);
    return result;
}

int X11TestWindow::errorCount()
{
    return errors.load();
}
