// The X headers come in only here: their names clash with the framework's elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "plugin/clap/ClapX11Display.h"

namespace
{
::Display* frameworkDisplay()
{
    // Looks the window system up without creating it, so a null here or a null display means there
    // is no connection to use, and the callers then do nothing.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

void ClapX11Display::flush()
{
    if (auto* display = frameworkDisplay())
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xFlush (display);
    }
}

unsigned long ClapX11Display::colormapOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    auto* display = frameworkDisplay();

    if (peer == nullptr || display == nullptr)
        return 0;

    XWindowAttributes attributes {};
    // Held from here to the return, so that no other thread uses the connection during the query.
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // Xlib returns 0 when the query fails; the attributes are then not to be used.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer->getNativeHandle(), &attributes) == 0)
        return 0;

    return (unsigned long) attributes.colormap;
}

void ClapX11Display::freeColormap (unsigned long colormap)
{
    auto* display = frameworkDisplay();

    // 0 is what colormapOf gives for a component without a window, so its result can be passed on
    // unchecked.
    if (colormap == 0 || display == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // The screen's default colormap belongs to the server, not to a window.
    if ((::Colormap) colormap != DefaultColormap (display, DefaultScreen (display)))
        juce::X11Symbols::getInstance()->xFreeColormap (display, (::Colormap) colormap);

    // Sends the free request now instead of leaving it buffered.
    juce::X11Symbols::getInstance()->xFlush (display);
}
