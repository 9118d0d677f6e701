#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** Bubbles fade in and out over 300 ms. */
inline constexpr int bubbleFadeMilliseconds = 300;

/** Makes a transparent component visible and fades it in to an alpha; one that shows
    already (alpha above 0) is left as it is. One that is hidden but still above 0 is fading
    out through a proxy: that fade is ended first, so the component shows again rather than
    staying hidden until the proxy has gone. */
inline void fadeInFromTransparent (juce::Component& component, juce::ComponentAnimator& animator, float targetAlpha)
{
    if (! component.isVisible() && component.getAlpha() > 0.0f)
    {
        animator.cancelAnimation (&component, false); // where it stands now, not where that fade began
        component.setAlpha (0.0f);
    }

    if (component.getAlpha() != 0.0f)
        return;

    component.setVisible (true);
    animator.animateComponent (&component, component.getBounds(), targetAlpha, bubbleFadeMilliseconds, false, 1.0, 1.0);
}

/** Fades a component out through a proxy image and hides it at once; the animator leaves
    it at alpha 0, so the next fade-in starts again. Without a parent or a display there is
    nothing to draw the proxy on, and the component just becomes transparent. */
inline void fadeOutThroughProxy (juce::Component& component, juce::ComponentAnimator& animator, int milliseconds)
{
    if (component.getAlpha() <= 0.0f)
        return;

    if (component.isVisible())
    {
        if (component.getParentComponent() != nullptr
            && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            animator.animateComponent (&component, component.getBounds(), 0.0f, milliseconds, true, 1.0, 1.0);
        else
            component.setAlpha (0.0f);
    }
    else
    {
        component.setAlpha (0.0f);
    }

    component.setVisible (false);
}

} // namespace trellis
