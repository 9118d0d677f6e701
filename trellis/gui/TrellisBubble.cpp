/*
 * Draws one line of text in a rounded box that starts transparent and is shown and hidden through
 * alpha fades on its own animator. A click takes the same path as the owner's call to hide it, so
 * listeners hear of both alike.
 */
#include "trellis/gui/TrellisBubble.h"

#include "trellis/gui/ComponentFades.h"

namespace trellis
{

TrellisBubble::TrellisBubble()
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

TrellisBubble::~TrellisBubble()
{
    animator.cancelAllAnimations (false);
}

void TrellisBubble::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void TrellisBubble::fadeIn (float targetAlpha)
{
    fadeInFromTransparent (*this, animator, targetAlpha);
}

void TrellisBubble::hideBubble()
{
    // Already transparent means nothing to hide, so no second fade starts and listeners get no
    // message.
    if (getAlpha() <= 0.0f)
        return;

    fadeOutThroughProxy (*this, animator, bubbleFadeMilliseconds);
    sendChangeMessage();
}

void TrellisBubble::paint (juce::Graphics& g)
{
    // Half a pixel inwards keeps the one-pixel outline whole inside the bounds.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

void TrellisBubble::mouseDown (const juce::MouseEvent&)
{
    hideBubble();
}

} // namespace trellis
