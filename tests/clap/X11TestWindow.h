#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

/** A top-level X window that a test host hands to a plug-in as the parent of its editor,
    with what the test needs to see of the X server. Xlib stays inside the source file.

    Constructing the first one installs an X error handler for the whole process that counts
    errors instead of ending the program (Xlib's default); it also covers the plug-in's own
    connection, since the plug-in's framework shares this process's Xlib. */
class X11TestWindow
{
public:
    X11TestWindow (int width, int height);
    ~X11TestWindow();

    X11TestWindow (const X11TestWindow&) = delete;
    X11TestWindow& operator= (const X11TestWindow&) = delete;

    /** False without a display (DISPLAY unset or unreachable). */
    bool isOpen() const noexcept { return display != nullptr; }

    unsigned long handle() const noexcept { return window; }

    struct Child
    {
        unsigned long window;
        int width;
        int height;
        bool mapped;
    };

    /** The windows directly inside this one, as the server has them now. */
    std::vector<Child> children() const;

    void resize (int width, int height);

    /** A left-button drag through the server's pointer (XTest), in a child's coordinates. */
    void dragInside (const Child& child, int fromX, int fromY, int toX, int toY);

    /** The same in screen coordinates. */
    void dragOnScreen (int fromX, int fromY, int toX, int toY);

    /** How many different colours the area of a child window shows (sampled). */
    int coloursIn (const Child& child) const;

    /** What all clients of the server hold, by resource type ("WINDOW", "PIXMAP", "GC"...);
        empty when the server has no resource extension. */
    std::map<std::string, long> serverResources() const;

    /** X errors seen in this process so far, but for those that only a missing window
        manager causes. */
    static int errorCount();

private:
    void* display = nullptr;
    unsigned long window = 0;
};
