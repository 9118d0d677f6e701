#pragma once

#include <cstdint>
#include <vector>

/** A test's hands and eyes on the X server: pointer clicks through XTest and pixels read
    back from the screen. What a hosted editor draws lives in the plug-in's own copy of the
    framework, out of the host's reach, so a test sees and drives it only here, as a user
    would. Xlib stays inside the source file. */
class ScreenDriver
{
public:
    ScreenDriver();
    ~ScreenDriver();

    ScreenDriver (const ScreenDriver&) = delete;
    ScreenDriver& operator= (const ScreenDriver&) = delete;

    /** False without a display (DISPLAY unset or unreachable). */
    bool isOpen() const noexcept { return display != nullptr; }

    /** Moves the pointer there in a few steps, as a hand does, in screen coordinates. */
    void moveTo (int x, int y);

    void pressLeftButton();
    void releaseLeftButton();

    /** Moves there, then presses and releases the left button. */
    void click (int x, int y);

    /** An area of the screen, one 0xRRGGBB value a pixel, row by row. */
    struct Pixels
    {
        int width = 0, height = 0;
        std::vector<std::uint32_t> rgb;

        bool operator== (const Pixels& other) const { return width == other.width && height == other.height && rgb == other.rgb; }
        bool operator!= (const Pixels& other) const { return ! operator== (other); }

        /** How many different colours the area shows. */
        int colourCount() const;
    };

    /** What the screen shows there now; empty when the area lies off the screen. */
    Pixels grab (int x, int y, int width, int height) const;

    int screenWidth() const;
    int screenHeight() const;

private:
    void* display = nullptr;
    int pointerX = 0, pointerY = 0;
};
