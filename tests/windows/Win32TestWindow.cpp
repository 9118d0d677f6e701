/*
 * Plays the host's side of an embedded editor: it owns the parent window, pumps the thread's
 * messages and moves the real mouse. Nothing here runs a loop in the background, so windows on
 * this thread get their posted messages only while one of these methods dispatches them.
 */
#include "Win32TestWindow.h"

#include <chrono>

namespace
{
constexpr const wchar_t* className = L"PlinthClapTestHostWindow";

void registerClassOnce()
{
    // The static's initialiser runs once per process, however many windows are made. If
    // registration fails, creating the window fails too and isOpen gives false.
    static const auto registered = []
    {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof (windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.hCursor = LoadCursorW (nullptr, (LPCWSTR) IDC_ARROW);
        windowClass.hbrBackground = (HBRUSH) GetStockObject (DKGRAY_BRUSH);
        windowClass.lpszClassName = className;
        return RegisterClassExW (&windowClass) != 0;
    }();

    (void) registered;
}

void dispatchFor (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;

    do
    {
        Win32TestWindow::dispatchMessages();
        Sleep (1);
    } while (std::chrono::steady_clock::now() < end);
}

/** A mouse event at a point on the screen, as the mouse itself would send it. */
void sendMouse (POINT point, DWORD flags)
{
    INPUT input {};
    input.type = INPUT_MOUSE;
    // Absolute mouse positions run from 0 to 65535 across the primary screen, whatever its
    // resolution: on one 1920 pixels wide, x = 1919 becomes 65535.
    input.mi.dx = MulDiv (point.x, 65535, GetSystemMetrics (SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv (point.y, 65535, GetSystemMetrics (SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput (1, &input, sizeof (input));
}
} // namespace

Win32TestWindow::Win32TestWindow (int width, int height)
{
    registerClassOnce();

    // the parent of an embedded editor clips its children, as a host's does
    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // The size asked for is the client area's. Adding the frame moves left and top below 0, so the
    // outer size is a difference, not right and bottom alone.
    RECT outer { 0, 0, width, height };
    AdjustWindowRect (&outer, style, FALSE);

    window = CreateWindowExW (0, className, L"Plinth CLAP test host", style, 0, 0, outer.right - outer.left,
                              outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);

    if (window == nullptr)
        return;

    ShowWindow (window, SW_SHOWNORMAL);
    UpdateWindow (window);
    dispatchMessages();
}

Win32TestWindow::~Win32TestWindow()
{
    if (window != nullptr)
        DestroyWindow (window);

    dispatchMessages();
}

std::vector<Win32TestWindow::Child> Win32TestWindow::children() const
{
    std::vector<Child> found;

    for (auto* child = GetWindow (window, GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
    {
        RECT bounds {};
        GetWindowRect (child, &bounds);
        found.push_back ({ child, (int) (bounds.right - bounds.left), (int) (bounds.bottom - bounds.top),
                           IsWindowVisible (child) != FALSE });
    }

    return found;
}

void Win32TestWindow::dispatchMessages()
{
    MSG message {};

    // With no window given, this takes messages for every window of the thread, and it returns
    // once the queue is empty instead of waiting.
    while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}

void Win32TestWindow::redraw()
{
    RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    dispatchMessages();
}

void Win32TestWindow::dragInside (const Child& child, int fromX, int fromY, int toX, int toY)
{
    using namespace std::chrono_literals;

    POINT from { fromX, fromY }, to { toX, toY };
    // Both ends become screen points before the drag starts, so they stay put even if the child
    // moves or changes size on the way.
    ClientToScreen (child.window, &from);
    ClientToScreen (child.window, &to);

    sendMouse (from, 0);
    dispatchFor (50ms);
    sendMouse (from, MOUSEEVENTF_LEFTDOWN);
    dispatchFor (50ms);

    constexpr int steps = 8;

    for (int step = 1; step <= steps; ++step)
    {
        // Multiplying before dividing keeps the integer steps even: a drag of 240 pixels moves 30
        // at a time and ends exactly on the target.
        sendMouse ({ from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps }, 0);
        dispatchFor (30ms);
    }

    sendMouse (to, MOUSEEVENTF_LEFTUP);
    dispatchFor (50ms);
}
