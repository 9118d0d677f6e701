#pragma once

#include <juce_core/juce_core.h>

namespace trellis
{

/** The way to the operating system for one kind of service (trash, dialogs, the default
    handlers), which tests replace so that nothing leaves the process.

    Service derives from ReplaceableService<Service> and provides a static
    getSystemInstance(). Callers reach the service through get(); a ScopedReplacement makes
    get() return a test's own object for as long as it lives. Message thread only.
*/
template <typename Service>
class ReplaceableService
{
public:
    virtual ~ReplaceableService() = default;

    static Service& get()
    {
        auto* replacement = currentReplacement();
        return replacement != nullptr ? *replacement : Service::getSystemInstance();
    }

    class ScopedReplacement
    {
    public:
        explicit ScopedReplacement (Service& replacement) : previous (currentReplacement())
        {
            currentReplacement() = &replacement;
        }

        ~ScopedReplacement() { currentReplacement() = previous; }

        ScopedReplacement (const ScopedReplacement&) = delete;
        ScopedReplacement& operator= (const ScopedReplacement&) = delete;

    private:
        Service* previous;
    };

private:
    static Service*& currentReplacement()
    {
        static Service* replacement = nullptr;
        return replacement;
    }
};

} // namespace trellis
