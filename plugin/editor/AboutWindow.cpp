/*
 * Shows a dimmed overlay with a centred box holding the logo, version and credits, plus a bubble
 * that stays hidden until the logo is clicked often enough. showAbout() lays everything out,
 * resets the click counters and fades the window in. From then on mouseDown() sorts each press:
 * the logo strip advances the bubble's texts, the bubble hides itself, and anywhere else closes
 * the window.
 */
#include "plugin/editor/AboutWindow.h"

#include "plugin/PlinthVantaConstants.h"
#include "plugin/PlinthVantaIdentity.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/gui/ComponentFades.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <PlinthVantaArtwork.h>

namespace
{
constexpr auto firstBubbleText = "You are uncommonly curious!";

juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }
juce::Font plainFont (float height) { return juce::Font (height); }
} // namespace

AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);
    addChildComponent (bubble);
    // The true includes the bubble's nested children, so mouseDown() hears presses on them as
    // well.
    bubble.addMouseListener (this, true);
}

AboutWindow::~AboutWindow()
{
    // Running animations are dropped where they stand, without moving components to their final
    // places.
    animator.cancelAllAnimations (false);
    bubble.removeMouseListener (this);
}

juce::String AboutWindow::getVersionLine()
{
   #if JUCE_WINDOWS
    const auto* platform = TRELLIS_PROTECTED_LITERAL (" (Windows,");
   #else
    const auto* platform = TRELLIS_PROTECTED_LITERAL (" (Linux,");
   #endif

    // The platform text opens a bracket that the last piece closes.
    return juce::String (TRELLIS_PROTECTED_LITERAL ("Version ")) + PlinthVantaIdentity::version + platform
           + PlinthVantaConstants::versionSuffix + ")";
}

void AboutWindow::placeLabel (juce::Label& label, juce::Rectangle<int> bounds, const juce::Font& font,
                              const juce::String& text)
{
    // Runs at every layout; adding a label that is already a child changes nothing.
    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centred);
    label.setBounds (bounds);
    label.setFont (font);
    label.setText (text, juce::dontSendNotification);
    // Presses pass through the text to the window, which does the counting.
    label.setInterceptsMouseClicks (false, false);
}

void AboutWindow::resized()
{
    boxX = (getWidth() - boxWidth) / 2;
    boxY = (getHeight() - boxHeight) / 2 + 12;

    const auto textColour = findColour (juce::Label::textColourId);

    // Loaded anew at each layout, so the artwork is black again when the colour is replaced below
    // and follows a changed text colour. The previous drawable is destroyed by the assignment and
    // leaves the window with it.
    logo = juce::Drawable::createFromImageData (PlinthVantaArtwork::brightmosslogo_svg,
                                                (size_t) PlinthVantaArtwork::brightmosslogo_svgSize);

    // Null when the image data cannot be parsed; the window then simply has no logo.
    if (logo != nullptr)
    {
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*logo);
        logo->setTransformToFit (getLogoStrip().toFloat(), juce::RectanglePlacement::centred);
        logo->replaceColour (juce::Colours::black, textColour);
    }

    placeLabel (nameLabel, { boxX, boxY + 73, boxWidth, 20 }, boldFont (16.0f), PlinthVantaIdentity::name);
    placeLabel (versionLabel, { boxX, boxY + 93, boxWidth, 20 }, plainFont (12.0f), getVersionLine());

    const juce::String headings[] = { TRELLIS_PROTECTED_LITERAL ("Developers"), TRELLIS_PROTECTED_LITERAL ("Idea"),
                                      TRELLIS_PROTECTED_LITERAL ("Thanks"), TRELLIS_PROTECTED_LITERAL ("UI") };
    const juce::String names[] = { TRELLIS_PROTECTED_LITERAL ("Brightmoss Audio"), TRELLIS_PROTECTED_LITERAL ("The team"),
                                   TRELLIS_PROTECTED_LITERAL ("our testers"), TRELLIS_PROTECTED_LITERAL ("Brightmoss Design") };

    // Both arrays need an entry for each credit label. Rows are 45 pixels apart: for i = 2 the
    // heading starts at boxY + 215 and its name at boxY + 231.
    for (size_t i = 0; i < creditHeadings.size(); ++i)
    {
        const auto step = 45 * (int) i;
        placeLabel (creditHeadings[i], { boxX, boxY + 125 + step, boxWidth, 22 }, boldFont (14.0f), headings[i]);
        placeLabel (creditNames[i], { boxX, boxY + 141 + step, boxWidth, 22 }, plainFont (14.0f), names[i]);
    }

    // Lies over the name and version labels, and starts again from the first text at every layout.
    bubble.setBounds (boxX + 15, boxY + 77, boxWidth - 30, 40);
    bubble.setText (firstBubbleText);

    // the bubble draws its text straight onto the graphics, outside the look-and-feel's
    // font mapping, so it is given the embedded face itself
    const auto bubbleFont = juce::Font (trellis::TrellisLookAndFeel::getRegularTypeface()).withHeight (14.0f);

    if (bubble.font != bubbleFont)
    {
        bubble.font = bubbleFont;
        bubble.repaint();
    }

    // The logo was just added as a new child, so the bubble has to be raised above it; false
    // leaves the keyboard focus alone.
    bubble.toFront (false);
}

void AboutWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80202020));

    const juce::Rectangle<float> box ((float) boxX + 1.0f, (float) boxY + 1.0f, (float) boxWidth - 2.0f,
                                      (float) boxHeight - 2.0f);
    g.setColour (juce::Colour (0xf2d2d2d2));
    g.fillRoundedRectangle (box, 7.0f);
    g.setColour (juce::Colour (0x73969696));
    g.drawRoundedRectangle (box, 7.0f, 1.0f);
}

void AboutWindow::showAbout()
{
    // Called directly because showing the window at an unchanged size would not trigger a layout,
    // and the bubble's text has to be reset.
    resized();

    // Transparent before it becomes visible, so it does not flash at full opacity ahead of the
    // fade.
    setAlpha (0.0f);
    setVisible (true);
    animator.animateComponent (this, getBounds(), 1.0f, fadeMilliseconds, false, 1.0, 1.0);

    // With a threshold of 1, the first press outside the logo and bubble closes the window.
    closeThreshold = 1;
    logoClicks = 0;
    outsideClicks = 0;
    bubble.hideBubble();
}

void AboutWindow::mouseDown (const juce::MouseEvent& e)
{
    // The window also hears presses on the bubble; it judges every press where it lands in
    // the window, whichever component it reached first.
    const auto position = e.getEventRelativeTo (this).getPosition();
    const auto strip = getLogoStrip();
    // Both far edges count as inside, one pixel more than Rectangle::contains would accept: a
    // strip from x = 10 with width 100 still takes x = 110.
    const bool onStrip = position.x >= strip.getX() && position.x <= strip.getRight()
                         && position.y >= strip.getY() && position.y <= strip.getBottom();
    const bool onBubble = e.eventComponent == &bubble || bubble.isParentOf (e.eventComponent);

    // Where the bubble overlaps the strip, the bubble wins.
    if (onStrip && ! onBubble)
    {
        countLogoClick();
        return;
    }

    if (onBubble)
    {
        bubble.hideBubble();
        return;
    }

    ++outsideClicks;

    // A press while the window is still fully transparent is counted but starts no fade.
    if (outsideClicks >= closeThreshold && getAlpha() > 0.0f)
        trellis::fadeOutThroughProxy (*this, animator, fadeMilliseconds);
}

void AboutWindow::countLogoClick()
{
    ++logoClicks;

    // Only these exact counts act; presses between them keep the current text. The fourth alone
    // fades the bubble in, and after 42 nothing more happens until showAbout() resets the count.
    switch (logoClicks)
    {
        case 4:  bubble.fadeIn(); break;
        case 6:  bubble.setText ("Look behind you,\na Three-Headed Monkey!"); break;
        case 8:  bubble.setText ("Banana Hammock."); break;
        case 10: bubble.setText ("What happens if you\nclick it 42 times?"); break;
        case 38: bubble.setText ("The answer is..."); break;
        case 42: bubble.setText ("42"); break;
        default: break;
    }
}
