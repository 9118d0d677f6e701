// The X headers come in only here: their names clash with the framework's elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "plugin/clap/ClapWindowSystem.h"

#include <cstring>

namespace juce
{
// The framework's Linux message queue; its own plug-in clients drive it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A message that keeps re-posting itself must not hold the host's main thread forever.
constexpr int maximumMessagesPerDispatch = 1000;

::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

/** The colormap of the component's window; 0 when it has no window. */
::Colormap colormapOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    auto* display = frameworkDisplay();

    if (peer == nullptr || display == nullptr)
        return 0;

    XWindowAttributes attributes {};
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer->getNativeHandle(), &attributes) == 0)
        return 0;

    return attributes.colormap;
}

void freeColormap (::Colormap colormap)
{
    auto* display = frameworkDisplay();

    if (colormap == 0 || display == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // The screen's default colormap belongs to the server, not to a window.
    if (colormap != DefaultColormap (display, DefaultScreen (display)))
        juce::X11Symbols::getInstance()->xFreeColormap (display, colormap);

    juce::X11Symbols::getInstance()->xFlush (display);
}
} // namespace

const char* ClapWindowSystem::api() noexcept
{
    return CLAP_WINDOW_API_X11;
}

void* ClapWindowSystem::parentHandle (const clap_window_t& window) noexcept
{
    if (window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0)
        return nullptr;

    return reinterpret_cast<void*> (window.x11);
}

bool ClapWindowSystem::eventsNeedHostTimer() noexcept
{
    return true;
}

void ClapWindowSystem::dispatchPendingEvents()
{
    for (int i = 0; i < maximumMessagesPerDispatch; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void ClapWindowSystem::flush()
{
    if (auto* display = frameworkDisplay())
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xFlush (display);
    }
}

void ClapWindowSystem::removeFromDesktop (juce::Component& component)
{
    if (! component.isOnDesktop())
        return;

    // read while the window exists, freed once it is gone
    const auto colormap = colormapOf (component);
    component.removeFromDesktop();
    freeColormap (colormap);
}
