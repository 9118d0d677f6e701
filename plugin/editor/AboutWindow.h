#pragma once

#include "trellis/gui/TrellisBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The About box: a veil over the whole plug-in window with a light box in the middle that
    shows the maker's logo, the product's name and version and the credits.

    A press outside the logo strip closes it. Presses on the logo strip are counted, and
    from the fourth on a bubble answers with texts that change at set counts. The plug-in
    window adds it hidden at its full size; the options menu opens it. Message thread only.
*/
class AboutWindow : public juce::Component
{
public:
    static constexpr int boxWidth = 240;
    static constexpr int boxHeight = 360;
    static constexpr int fadeMilliseconds = 35;

    AboutWindow();
    ~AboutWindow() override;

    /** Lays the box out afresh, fades it in and starts counting again. */
    void showAbout();

    juce::Rectangle<int> getBoxBounds() const noexcept { return { boxX, boxY, boxWidth, boxHeight }; }
    /** The strip across the box that holds the logo; presses on it are counted. */
    juce::Rectangle<int> getLogoStrip() const noexcept { return { boxX, boxY + 11, boxWidth, 48 }; }
    int getLogoClicks() const noexcept { return logoClicks; }

    trellis::TrellisBubble& getBubble() noexcept { return bubble; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }
    const juce::Label& getCreditHeading (int index) const { return creditHeadings[(size_t) index]; }
    const juce::Label& getCreditName (int index) const { return creditNames[(size_t) index]; }
    const juce::Drawable* getLogo() const noexcept { return logo.get(); }

    /** "Version 1.2.0 (Linux, x64)"; "(Windows, x64)" in the Windows build. */
    static juce::String getVersionLine();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void placeLabel (juce::Label& label, juce::Rectangle<int> bounds, const juce::Font& font, const juce::String& text);
    void countLogoClick();

    std::unique_ptr<juce::Drawable> logo;
    juce::Label nameLabel, versionLabel;
    std::array<juce::Label, 4> creditHeadings, creditNames;
    trellis::TrellisBubble bubble;
    juce::ComponentAnimator animator;
    int boxX = 1, boxY = 1;
    int outsideClicks = 0;
    int closeThreshold = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
