#include "plugin/clap/ClapWindowSystem.h"

#include <cstring>

#include <windows.h>

// The framework registers its window classes and hooks under the module's handle, and
// would take the host program's without being told: its own plug-in clients tell it here.
extern "C" BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        juce::Process::setCurrentModuleInstanceHandle (instance);

    return TRUE;
}

const char* ClapWindowSystem::api() noexcept
{
    return CLAP_WINDOW_API_WIN32;
}

void* ClapWindowSystem::parentHandle (const clap_window_t& window) noexcept
{
    if (window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_WIN32) != 0)
        return nullptr;

    return window.win32;
}

bool ClapWindowSystem::eventsNeedHostTimer() noexcept
{
    return false;
}

void ClapWindowSystem::dispatchPendingEvents()
{
    // The host's message loop delivers them. Running that loop here, inside one of the
    // host's own callbacks, would hand the host its messages out of turn.
}

void ClapWindowSystem::flush()
{
    // Window requests take effect when they are made.
}

void ClapWindowSystem::removeFromDesktop (juce::Component& component)
{
    if (component.isOnDesktop())
        component.removeFromDesktop();
}
