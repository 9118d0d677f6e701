#pragma once

#include "trellis/audio/NotificationItem.h"
#include "trellis/audio/PluginNotifications.h"

namespace trellis
{

/** What the notification window reads of the news: the items, copied while the news
    thread cannot change them, and the "new" flag lowered in the same hold of its lock. */
class NotificationFeed
{
public:
    virtual ~NotificationFeed() = default;
    virtual juce::Array<NotificationItem> takeItemsAndClearNewFlag() = 0;
};

/** The processor's news check as a feed. */
class PluginNotificationsFeed final : public NotificationFeed
{
public:
    explicit PluginNotificationsFeed (PluginNotifications& newsToRead) : news (newsToRead) {}

    juce::Array<NotificationItem> takeItemsAndClearNewFlag() override { return news.takeNotificationItems(); }

private:
    PluginNotifications& news;
};

} // namespace trellis
