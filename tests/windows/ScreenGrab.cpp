/*
 * Copies a rectangle of the screen into memory, where its colours can be counted or written to a
 * file. Both constructors set the size first, because grab reads it to size the bitmap and the
 * pixel buffer.
 */
#include "ScreenGrab.h"

#include <cstdio>
#include <set>

ScreenGrab::ScreenGrab (HWND window)
{
    RECT client {};
    GetClientRect (window, &client);
    // The copy is made from the screen, so the client area's corner is needed in screen
    // coordinates.
    POINT origin { 0, 0 };
    ClientToScreen (window, &origin);
    width = (int) (client.right - client.left);
    height = (int) (client.bottom - client.top);
    grab (origin.x, origin.y);
}

ScreenGrab::ScreenGrab()
{
    width = GetSystemMetrics (SM_CXSCREEN);
    height = GetSystemMetrics (SM_CYSCREEN);
    grab (0, 0);
}

void ScreenGrab::grab (int left, int top)
{
    // An empty area leaves no pixels: countColours gives 0 and saveBitmap false.
    if (width <= 0 || height <= 0)
    {
        width = height = 0;
        return;
    }

    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    HBITMAP bitmap = CreateCompatibleBitmap (screen, width, height);
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, width, height, screen, left, top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject (memory, previous);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for the top row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels.assign ((size_t) width * (size_t) height, 0);
    GetDIBits (memory, bitmap, 0, (UINT) height, pixels.data(), &info, DIB_RGB_COLORS);

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);

    // The fourth byte carries no colour; left in, it could make equal colours count as different.
    for (auto& pixel : pixels)
        pixel &= 0xffffffu;
}

int ScreenGrab::countColours() const
{
    return (int) std::set<std::uint32_t> (pixels.begin(), pixels.end()).size();
}

bool ScreenGrab::saveBitmap (const std::wstring& path) const
{
    if (pixels.empty())
        return false;

    BITMAPINFOHEADER info {};
    info.biSize = sizeof (info);
    info.biWidth = width;
    info.biHeight = -height; // top row first, as held
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;

    const auto pixelBytes = (DWORD) (pixels.size() * sizeof (pixels[0]));
    BITMAPFILEHEADER file {};
    file.bfType = 0x4d42; // "BM"
    file.bfOffBits = sizeof (file) + sizeof (info);
    file.bfSize = file.bfOffBits + pixelBytes;

    auto* out = _wfopen (path.c_str(), L"wb");

    if (out == nullptr)
        return false;

    auto written = std::fwrite (&file, sizeof (file), 1, out) == 1;
    written = written && std::fwrite (&info, sizeof (info), 1, out) == 1;
    written = written && std::fwrite (pixels.data(), pixelBytes, 1, out) == 1;
    // fclose comes first so that the file is closed even after a failed write, and its own failure
    // counts too.
    return std::fclose (out) == 0 && written;
}
