#pragma once

#include <vector>

#include <windows.h>

/** A top-level window that a CLAP test host hands to a plug-in as the parent of its
    editor, with what the test needs to see of it, and the host's message loop. Made and
    used on the thread that runs the test, which is the host's main thread. */
class Win32TestWindow
{
public:
    /** A window whose client area has this size, shown at the screen's top left. */
    Win32TestWindow (int width, int height);
    ~Win32TestWindow();

    Win32TestWindow (const Win32TestWindow&) = delete;
    Win32TestWindow& operator= (const Win32TestWindow&) = delete;

    bool isOpen() const noexcept { return window != nullptr; }
    HWND handle() const noexcept { return window; }

    struct Child
    {
        HWND window;
        int width;
        int height;
        bool visible;
    };

    /** The windows directly inside this one, as the window manager has them now. */
    std::vector<Child> children() const;

    /** Delivers every message waiting for this thread's windows, the plug-in's included,
        as a host's message loop does. */
    static void dispatchMessages();

    /** Has the window and every window inside it painted again, now. Wine 8 gives no
        vertical blank, which the framework's Windows windows wait for before they hand
        their own repaints to the system: without this, what the editor repaints after a
        change of size would never reach the screen under Wine. */
    void redraw();

    /** A left-button drag through the system's input queue, in a child's coordinates, with
        the messages dispatched along the way. */
    void dragInside (const Child& child, int fromX, int fromY, int toX, int toY);

private:
    HWND window = nullptr;
};
