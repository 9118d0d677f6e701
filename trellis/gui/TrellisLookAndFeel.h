#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** Colours, fonts and shapes of every framework widget in the editor.

    Menus open as children inside the editor's window (so they scale with it), every font
    maps to the two embedded Open Sans faces, and message boxes use the system's dialogs.
    The processor owns one; the editor installs it on its window tree. Message thread only.
*/
class TrellisLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TrellisLookAndFeel();
    ~TrellisLookAndFeel() override;

    /** The embedded faces, made once per process on first use and kept until exit. */
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    /** The embedded face for a font: bold for exactly bold, regular for every other style;
        null only if the embedded data did not load. */
    static juce::Typeface::Ptr getEmbeddedTypefaceFor (const juce::Font& font);

    // Look-and-feel, scroll bar
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    int getDefaultMenuBarHeight() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSize() override;

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // Labels, sliders
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    // Resizable window
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    // Tooltips
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The tooltip's text in the menu font, centred, lines balanced within 400 pixels. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    float popupHighlightDarkness = 0.06f;
    float popupAlpha = 1.0f;
    float popupTickOffsetY = 0.0f;

private:
    void setColourScheme();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisLookAndFeel)
};

} // namespace trellis
