#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

/** What the screen shows inside a window's client area (or the whole screen), read back
    through GDI: the picture a user sees, whoever drew it. */
class ScreenGrab
{
public:
    /** The window's client area. */
    explicit ScreenGrab (HWND window);

    /** The whole screen. */
    ScreenGrab();

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    /** How many different colours it shows: a handful for an empty or unpainted window,
        thousands for the editor's artwork. */
    int countColours() const;

    /** Writes it as a 32-bit BMP file; false when that fails. */
    bool saveBitmap (const std::wstring& path) const;

private:
    void grab (int left, int top);

    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first
};
