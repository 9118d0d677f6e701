#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** A text bubble that starts hidden and transparent; the owner fades it in, a click fades
    it out, and a change message follows every hide. */
class TrellisBubble : public juce::Component,
                      public juce::ChangeBroadcaster
{
public:
    TrellisBubble();
    ~TrellisBubble() override;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    /** Fades in to an alpha over 300 ms (the owner's way of showing it). */
    void fadeIn (float targetAlpha = 1.0f);
    /** Fades out over 300 ms, hides and sends a change message; nothing when already transparent. */
    void hideBubble();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Font font;

private:
    juce::String text;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisBubble)
};

} // namespace trellis
