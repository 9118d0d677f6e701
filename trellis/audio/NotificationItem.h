#pragma once

#include <juce_core/juce_core.h>

namespace trellis
{

/** One entry of the notification list. */
struct NotificationItem
{
    juce::String title;
    juce::String message;
    /** Web address opened when the entry is clicked. */
    juce::String link;
    /** The news file's identifier; also picks the entry's icon. */
    juce::String identifier;

    bool operator== (const NotificationItem& other) const
    {
        return title == other.title && message == other.message && link == other.link && identifier == other.identifier;
    }
};

} // namespace trellis
