#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace trellis
{

/** The solid padlock of the lock menus, closed for "Unlock" and open for "Lock", drawn in
    the given colour; none when the embedded drawing does not parse. */
std::unique_ptr<juce::Drawable> makePadlockIcon (bool closed, juce::Colour colour);

} // namespace trellis
