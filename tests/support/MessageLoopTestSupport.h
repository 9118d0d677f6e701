#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <memory>

/** What the test programs that run on the message thread share: running the loop until
    what a test waits for has happened, and keeping a picture for a person to look at. A
    loaded machine runs timers, fades and drawing late, so tests wait for an outcome, with a
    generous limit, never for a fixed time. */
namespace messageloop
{

/** Lets the message loop run for a while. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until a condition holds or the time is up; true when it held. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (10);
    }

    return true;
}

/** Delivers every message posted before the call, in the order they were posted: the loop
    runs until one more, posted now, arrives. False when it did not within the limit. */
inline bool deliverPostedMessages (int timeoutMilliseconds = 30000)
{
    const auto arrived = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });
    return pumpUntil ([arrived] { return *arrived; }, timeoutMilliseconds);
}

/** Closes every open popup menu and runs the loop until their windows are gone and what
    their closing posted is delivered. */
inline bool closeMenusAndWait()
{
    juce::PopupMenu::dismissAllActiveMenus();
    return pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }) && deliverPostedMessages();
}

/** Runs the loop until a component's fade has reached at least an alpha and is over: its
    alpha the same twice, with the loop run in between. */
inline bool fadeIsOver (const juce::Component& component, float atLeast = 0.0f)
{
    return pumpUntil ([&]
    {
        const auto alpha = component.getAlpha();
        pumpMessages (30);
        return alpha >= atLeast && component.getAlpha() == alpha;
    });
}

/** Runs the loop for a while where a test checks that something does NOT happen: nothing
    marks the moment after which it no longer could, so it watches for a time that a loaded
    machine can only stretch. Never a way to wait for something to happen (pumpUntil). */
inline void watchForAWhile (int milliseconds)
{
    pumpMessages (milliseconds);
}

/** A snapshot of a component once its fades and drawing are over: the loop runs until
    two snapshots in a row, with the loop run in between, are the same. */
inline juce::Image settledSnapshot (juce::Component& component, float scale = 2.0f)
{
    const auto take = [&] { return component.createComponentSnapshot (component.getLocalBounds(), true, scale); };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        const juce::Image::BitmapData one (a, juce::Image::BitmapData::readOnly), other (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (one.getLinePointer (y), other.getLinePointer (y), (size_t) (one.pixelStride * a.getWidth())) != 0)
                return false;

        return true;
    };

    auto last = take();
    pumpUntil ([&]
    {
        pumpMessages (50);
        auto now = take();
        const auto settled = same (now, last);
        last = now;
        return settled;
    });
    return last;
}

inline bool picturesAreWanted()
{
    return juce::SystemStats::getEnvironmentVariable ("PLINTH_PICTURE_DIR", {}).isNotEmpty();
}

/** Writes a picture for a person to look at when PLINTH_PICTURE_DIR names a folder. */
inline void savePicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("PLINTH_PICTURE_DIR", {});

    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

} // namespace messageloop
