/*
 * Sends fake pointer input to the X server through XTest and reads screen pixels back through
 * Xlib. One connection, opened on construction and closed on destruction, serves all calls; if it
 * could not be opened, input does nothing, grabs come back empty and the screen size is 0 x 0.
 * Each move starts from the last position sent, which is kept here and not asked of the server.
 */
#include "ScreenDriver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <set>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

ScreenDriver::ScreenDriver()
{
    XInitThreads();
    display = XOpenDisplay (nullptr);
}

ScreenDriver::~ScreenDriver()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void ScreenDriver::moveTo (int x, int y)
{
    if (display == nullptr)
        return;

    auto* d = asDisplay (display);
    // Multiplying before dividing makes the last step land exactly: from 0 to 100 the steps are
    // 16, 33, 50, 66, 83 and 100.
    constexpr int steps = 6;

    // the framework's menus follow the pointer by its movement, not by where it lands
    for (int i = 1; i <= steps; ++i)
        XTestFakeMotionEvent (d, -1, pointerX + (x - pointerX) * i / steps, pointerY + (y - pointerY) * i / steps,
                              i == 1 ? CurrentTime : 10);

    pointerX = x;
    pointerY = y;
    XSync (d, False);
}

void ScreenDriver::pressLeftButton()
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
    XSync (asDisplay (display), False);
}

void ScreenDriver::releaseLeftButton()
{
    if (display == nullptr)
        return;

    // The 30 ms delay keeps the button down for a moment before the release.
    XTestFakeButtonEvent (asDisplay (display), 1, False, 30);
    XSync (asDisplay (display), False);
}

void ScreenDriver::click (int x, int y)
{
    moveTo (x, y);
    pressLeftButton();
    releaseLeftButton();
}

int ScreenDriver::Pixels::colourCount() const
{
    return (int) std::set<std::uint32_t> (rgb.begin(), rgb.end()).size();
}

ScreenDriver::Pixels ScreenDriver::grab (int x, int y, int width, int height) const
{
    Pixels result;

    if (display == nullptr)
        return result;

    // only the part that lies on the screen
    const auto left = std::max (x, 0), top = std::max (y, 0);
    // An x of -10 with a width of 50 gives left 0 and right 40, so the result is 40 wide and
    // starts at screen column 0.
    const auto right = std::min (x + width, screenWidth()), bottom = std::min (y + height, screenHeight());

    // XGetImage answers an area outside the screen with a BadMatch error, on which Xlib's default
    // handler ends the process.
    if (right <= left || bottom <= top)
        return result;

    auto* d = asDisplay (display);
    XSync (d, False);
    auto* image = XGetImage (d, DefaultRootWindow (d), left, top, (unsigned) (right - left), (unsigned) (bottom - top),
                             AllPlanes, ZPixmap);

    if (image == nullptr)
        return result;

    result.width = right - left;
    result.height = bottom - top;
    result.rgb.reserve ((size_t) (result.width * result.height));

    for (int row = 0; row < result.height; ++row)
        for (int column = 0; column < result.width; ++column)
            result.rgb.push_back ((std::uint32_t) XGetPixel (image, column, row) & 0xffffffu);

    XDestroyImage (image);
    return result;
}

int ScreenDriver::screenWidth() const
{
    return display != nullptr ? DisplayWidth (asDisplay (display), DefaultScreen (asDisplay (display))) : 0;
}

int ScreenDriver::screenHeight() const
{
    return display != nullptr ? DisplayHeight (asDisplay (display), DefaultScreen (asDisplay (display))) : 0;
}
