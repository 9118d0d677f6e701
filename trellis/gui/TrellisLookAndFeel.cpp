/*
 * Draws the editor's framework widgets in one flat style and picks their fonts. The constructor
 * fills the colour table and the drawing methods read it back at paint time, some through the
 * widget, so that its own colour can take over, others from the table directly. Fonts start from
 * two typefaces that are loaded once and shared; button, menu and combo box text has a fixed size,
 * whatever the widget's height. Menu items and tooltips share one font, and a tooltip is laid out
 * once for measuring and again for drawing, so both passes must use the same layout.
 */
#include "trellis/gui/TrellisLookAndFeel.h"

#include "trellis/gui/ProductArtwork.h"

namespace trellis
{

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

const juce::Colour popupOutlineColour { 0x73969696 };

// An embedded face that failed to load falls back to the system's default one.
juce::Font fontOf (const juce::Typeface::Ptr& face, float height, int styleFlags = juce::Font::plain)
{
    // The style flags count only in the fallback: a loaded face already carries its own weight, so
    // callers pass bold just to keep the system font bold as well.
    return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height, styleFlags);
}
}

TrellisLookAndFeel::TrellisLookAndFeel()
{
    setUsingNativeAlertWindows (true);
    // Runs after the base class constructor, so these colours replace the defaults set there; an
    // id that is not listed keeps its default.
    setColourScheme();
}

TrellisLookAndFeel::~TrellisLookAndFeel() = default;

void TrellisLookAndFeel::setColourScheme()
{
    using juce::Colour;

    // Fully transparent, so that the corners outside the rounded panel of drawPopupMenuBackground
    // show what lies behind the menu.
    setColour (juce::PopupMenu::backgroundColourId, Colour (0x00000000));
    setColour (juce::PopupMenu::textColourId, Colour (0xff202020));
    // Serves twice: as the fill of the whole menu panel and, darkened, as the bar behind the
    // highlighted item. Changing it recolours both.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Colour (0xffd2d2d2));
    setColour (juce::PopupMenu::highlightedTextColourId, Colour (0xff151515));
    setColour (juce::PopupMenu::headerTextColourId, Colour (0xff202020));
    setColour (juce::Label::textColourId, Colour (0xff202020));
    setColour (juce::Label::textWhenEditingColourId, Colour (0xff202020));
    setColour (juce::ComboBox::textColourId, Colour (0xffd2d2d2));
    setColour (juce::ComboBox::arrowColourId, Colour (0xffd2d2d2));
    setColour (juce::BubbleComponent::backgroundColourId, Colour (0xf2d2d2d2));
    setColour (juce::BubbleComponent::outlineColourId, Colour (0x73969696));
    setColour (juce::TooltipWindow::backgroundColourId, Colour (0xffd2d2d2));
    setColour (juce::TooltipWindow::textColourId, Colour (0xff202020));
    setColour (juce::TextButton::buttonColourId, Colour (0x80d2d2d2));
    setColour (juce::TextButton::buttonOnColourId, Colour (0xff3b3b3b));
    setColour (juce::TextButton::textColourOffId, Colour (0xff000000));
    // drawButtonText uses this colour for the text in both toggle states, while textColourOffId
    // colours the outline in drawButtonBackground.
    setColour (juce::TextButton::textColourOnId, Colour (0xff202020));
    setColour (juce::ToggleButton::textColourId, Colour (0xff202020));
    setColour (juce::ToggleButton::tickColourId, Colour (0xff202020));
    setColour (juce::TextEditor::backgroundColourId, Colour (0x00000000));
    setColour (juce::TextEditor::textColourId, Colour (0xff202020));
    setColour (juce::TextEditor::outlineColourId, Colour (0x00000000));
    setColour (juce::TextEditor::focusedOutlineColourId, Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, Colour (0xffa1a1a1));
    setColour (juce::TextEditor::highlightedTextColourId, Colour (0xff181818));
    setColour (juce::CaretComponent::caretColourId, Colour (0xff535353));
    setColour (juce::ScrollBar::thumbColourId, Colour (0xffa1a1a1));
    setColour (juce::ListBox::backgroundColourId, Colour (0x00000000));
    setColour (juce::ListBox::textColourId, Colour (0xff202020));
    setColour (juce::Slider::thumbColourId, Colour (0xff788593));
    setColour (juce::Slider::trackColourId, Colour (0xff35495e));
    setColour (juce::Slider::backgroundColourId, Colour (0xff18191a));
}

juce::Typeface::Ptr TrellisLookAndFeel::getRegularTypeface()
{
    // The static is initialised by the first call only, so a load that gives null is kept too and
    // not tried again; callers must handle null.
    static const juce::Typeface::Ptr regular = makeTypeface (productArtwork().regularTypeface.data,
                                                             productArtwork().regularTypeface.size);
    return regular;
}

juce::Typeface::Ptr TrellisLookAndFeel::getBoldTypeface()
{
    static const juce::Typeface::Ptr bold = makeTypeface (productArtwork().boldTypeface.data,
                                                          productArtwork().boldTypeface.size);
    return bold;
}

//==============================================================================
int TrellisLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar)
{
    // The smaller side is the bar's thickness in either orientation, so an 8 by 200 bar gets a
    // thumb at least 16 long.
    return 2 * juce::jmin (scrollBar.getWidth(), scrollBar.getHeight());
}

// The style flags are compared as a whole, so bold with underline (1 | 4 = 5) also gets the
// regular face.
juce::Typeface::Ptr TrellisLookAndFeel::getEmbeddedTypefaceFor (const juce::Font& font)
{
    // Bold italic has no face of its own: it reads as regular rather than as a synthesised slant.
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

juce::Typeface::Ptr TrellisLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The font's typeface name plays no part here; only its style chooses the face. The base class
    // is asked only when the embedded face is null.
    auto face = getEmbeddedTypefaceFor (font);
    return face != nullptr ? face : juce::LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
void TrellisLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // One pixel less than the button, with the path starting at 0.5, keeps the one-pixel stroke
    // inside the bounds: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to
    // 100.
    const auto width = (float) button.getWidth() - 1.0f;
    const auto height = (float) button.getHeight() - 1.0f;

    if (width <= 0.0f || height <= 0.0f)
        return;

    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // A corner is rounded only if neither side that meets there is connected, so buttons in a row
    // join with square edges. Connected on the left alone, a button loses both left corners and
    // keeps the right ones.
    outline.addRoundedRectangle (0.5f, 0.5f, width, height, 3.0f, 3.0f,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    // Multiplies the alpha that the colour already has: the scheme's 0x80 (128) becomes 115 when
    // enabled and 64 when disabled.
    auto fill = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    if (shouldDrawButtonAsHighlighted)
        fill = fill.darker (0.15f);

    g.setColour (fill);
    g.fillPath (outline);

    // Read from the look and feel and not from the button, so a colour set on a single button does
    // not change its outline.
    auto outlineColour = findColour (juce::TextButton::textColourOffId);

    if (shouldDrawButtonAsDown)
        outlineColour = outlineColour.darker (0.2f);

    g.setColour (outlineColour);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

juce::Font TrellisLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return fontOf (getRegularTypeface(), 16.0f);
}

void TrellisLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (juce::TextButton::textColourOnId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // Small buttons get smaller indents, so that room for text remains. At 80 by 24, yIndent is
    // min(4, 12) = 4 and xIndent is min(16, 24 / 8 + 2) = 5, which leaves 70 by 16 for the text.
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) height * 0.5f));
    const auto xIndent = juce::jmin (juce::roundToInt (font.getHeight()), juce::jmin (width, height) / 8 + 2);

    g.drawText (button.getButtonText(), xIndent, yIndent, width - 2 * xIndent, height - 2 * yIndent,
                juce::Justification::centred, true);
}

void TrellisLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight());
    }

    const auto height = (float) button.getHeight();
    // Despite its name this only sizes the tick box; the text below has a fixed height of 16. A
    // height of 24 gives min(18, 14) = 14, a tick size of 15.4 and a top edge of 4.3.
    const auto fontSize = juce::jmin (height * 0.75f, 14.0f);
    const auto tickSize = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, (height - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontOf (getRegularTypeface(), 16.0f));

    // Must follow setColour, which would replace the opacity. It dims the text alone, since the
    // tick box is already drawn.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // For a tick size of 15.4 the text starts at 15 + 5 = 20, clear of the circle, which ends near
    // 13.
    const auto textX = (int) tickSize + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void TrellisLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                      bool ticked, bool, bool, bool)
{
    // Both sides come from the width, so the shape is a circle even in an area that is not square.
    // A width of 15.4 gives a diameter of 10.78, centred vertically half a pixel low.
    const auto boxSize = w * 0.7f;
    const juce::Rectangle<float> box (x - 2.0f, y + 0.5f + (h - boxSize) * 0.5f, boxSize, boxSize);

    g.setColour (component.findColour (juce::ToggleButton::textColourId));
    g.drawEllipse (box, 1.0f);

    if (ticked)
    {
        // The dot leaves 3 pixels to the circle on each side: 10.78 gives 4.78. The lower limit
        // keeps circles under 6 pixels from getting a negative size.
        const auto inner = juce::jmax (boxSize - 6.0f, 0.0f);
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (box.getX() + 3.0f, box.getY() + 3.0f, inner, inner);
    }
}

//==============================================================================
void TrellisLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    // withAlpha replaces the colour's own alpha, so popupAlpha alone sets how opaque the panel is.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (popupAlpha));
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (popupOutlineColour);
    g.drawRoundedRectangle (area, 2.0f, 1.0f);
}

void TrellisLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                            bool hasSubMenu, const juce::String& text,
                                            const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Only the size of the area is used: everything below is placed from 0, 0, so the graphics
    // origin must be the item's top-left corner. The row is divided into a square column for the
    // icon or tick, a text column and, for a submenu, an arrow at the right.
    const auto areaWidth = area.getWidth();
    const auto areaHeight = juce::jmax (area.getHeight(), 0);

    if (isSeparator)
    {
        // Picks the middle pixel row: a height of 9 gives 4. The limits keep the line inside the
        // item, and at height 0 it has no thickness.
        const auto middle = juce::roundToInt ((float) areaHeight * 0.5f - 0.5f);
        const auto y = juce::jmin (middle, areaHeight);

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (5, y, juce::jmax (areaWidth - 10, 0), juce::jmin (1, areaHeight - y));
        return;
    }

    // Leaves a one-pixel margin all round. A 200 by 24 item gives w = 198, h = 22 and side = 22;
    // the examples below use this size.
    const auto w = juce::jmax (areaWidth - 2, 0);
    const auto h = juce::jmax (area.getHeight() - 2, 0);
    const auto side = juce::jmin (w, h);
    const auto font = getPopupMenuFont();

    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        // The panel has the same base colour, so without the darkening the bar would not show.
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .darker (popupHighlightDarkness)
                         .withAlpha (popupAlpha));
        // Spans 5 to 195 across and 3 to 21 down, so the margins are equal on opposite sides.
        g.fillRoundedRectangle (5.0f, 3.0f, (float) (w - 8), (float) (h - 4), 3.0f);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (colour);
    }

    // Comes after both setColour branches because it changes the current colour. The tick, arrow,
    // text and shortcut inherit it; the icon is drawn with an opacity of its own.
    if (! isActive)
        g.setOpacity (0.3f);

    const auto iconSide = (float) juce::jmax (side - 2, 0);
    const auto iconHeight = (float) juce::jmax (h - 2, 0);

    // An icon takes the place of the tick, so a ticked item with an icon shows only the icon. Here
    // the icon gets 14 by 14 at (9, 5), and smaller ones are not enlarged.
    if (icon != nullptr)
    {
        const juce::Rectangle<float> iconArea (9.0f, 5.0f, juce::jmax (iconSide - 6.0f, 0.0f),
                                               juce::jmax (iconHeight - 6.0f, 0.0f));
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.fillEllipse (iconSide * 0.5f + 4.0f, iconHeight * 0.5f - 2.0f + popupTickOffsetY, 6.0f, 6.0f);
    }

    // The text column begins after the square: here at 23, with a width of 176.
    auto columnX = (float) (1 + side);
    auto columnWidth = (float) (w - side);

    if (hasSubMenu)
    {
        // The arrow scales with the font's ascent and not with the row height. Its whole-pixel
        // width is taken off the text column, limited to what the column has, so the width cannot
        // go negative.
        const auto arrow = 0.65f * font.getAscent();
        const auto cut = juce::jmin (columnWidth, (float) (int) arrow);
        const auto arrowX = columnX + columnWidth - cut - 5.0f;
        const auto centreY = 1.0f + (float) h * 0.5f;

        juce::Path triangle;
        triangle.addTriangle (arrowX, centreY - arrow * 0.5f, arrowX, centreY + arrow * 0.5f,
                              arrowX + 0.6f * arrow, centreY);
        g.fillPath (triangle);
        columnWidth -= cut;
    }

    // Insets the text by 7 pixels on the left and 2 on the right, hence the 9: without an arrow,
    // 23 and 176 become 30 and 167, ending at 197.
    columnX += 7.0f;
    columnWidth -= juce::jmin (columnWidth, 9.0f);

    g.setFont (font);
    g.drawFittedText (text, juce::roundToInt (columnX), 2, juce::roundToInt (columnWidth), h,
                      juce::Justification::centredLeft, 1);

    // The shortcut uses the same column as the text but is aligned to its right edge, at three
    // quarters of the height: 16 becomes 12.
    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (popupAlpha));
        g.drawText (shortcutKeyText, juce::Rectangle<float> (columnX, 2.0f, columnWidth, (float) h),
                    juce::Justification::centredRight, true);
    }
}

void TrellisLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont (fontOf (getBoldTypeface(), 16.0f, juce::Font::bold));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text sits at the bottom of the upper four fifths, which leaves a gap before the first
    // item: with a height of 30 it rests on 24.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font TrellisLookAndFeel::getPopupMenuFont()
{
    // layoutTooltipText uses this font too, so a change here also resizes the tooltips.
    return fontOf (getRegularTypeface(), 16.0f).withExtraKerningFactor (0.01f);
}

void TrellisLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) {}

int TrellisLookAndFeel::getDefaultMenuBarHeight() { return 24; }

juce::Component* TrellisLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // The target's parent wins even over a parent set in the options, which is used only if there
    // is no target or the target has no parent. A null result makes the framework open the menu as
    // a desktop window.
    if (auto* target = options.getTargetComponent())
        if (auto* parent = target->getParentComponent())
            return parent;

    return options.getParentComponent();
}

int TrellisLookAndFeel::getPopupMenuBorderSize() { return 2; }

//==============================================================================
void TrellisLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font TrellisLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fontOf (getRegularTypeface(), 14.0f).withExtraKerningFactor (0.01f);
}

void TrellisLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label takes the box's full width because drawComboBox paints no arrow that would need
    // room; this text is all that shows of the closed box.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options TrellisLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The target makes getParentComponentForMenuOptions open the list in the box's parent. Rows
    // are as high as the label, so a box 24 high gives rows of 22, and the list is never narrower
    // than the box.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}

//==============================================================================
juce::Font TrellisLookAndFeel::getLabelFont (juce::Label& label)
{
    // The component name works as a switch: renaming a label with one of these two names changes
    // its font.
    const auto name = label.getName();

    if (name == "pluginName")
        return fontOf (getBoldTypeface(), 27.0f, juce::Font::bold).withExtraKerningFactor (0.01f);

    const auto own = label.getFont();

    // Returned untouched, so such a label keeps its own typeface as well as its size.
    if (name == "ignoreFont")
        return own;

    // Carries over only the point size and, through the choice of face, boldness. Kerning,
    // horizontal scale and underline are dropped because the font is built anew from the typeface.
    return juce::Font (getTypefaceForFont (own)).withPointHeight (own.getHeightInPoints());
}

juce::Font TrellisLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (14.0f).withExtraKerningFactor (0.01f);
}

//==============================================================================
void TrellisLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    // Parsed anew on each paint because the recolouring below alters the drawable: a kept copy
    // would have no black left to replace when the mouse state changes.
    auto corner = juce::Drawable::createFromImageData (productArtwork().cornerResizer.data,
                                                       (size_t) productArtwork().cornerResizer.size);

    if (corner == nullptr)
        return;

    // Up to 4 pixels wide or high there is no area left inside the 2-pixel margin, so the image
    // keeps its own size.
    if (w - 4 > 0 && h - 4 > 0)
        corner->setTransformToFit (juce::Rectangle<float> (2.0f, 2.0f, (float) (w - 4), (float) (h - 4)),
                                   juce::RectanglePlacement::stretchToFit);

    const juce::Colour grey (0xffd3d3d3);
    // Only the black parts change colour: solid grey under the mouse, otherwise about 30% opaque
    // (0x4c is 76 of 255).
    corner->replaceColour (juce::Colours::black, isMouseOver ? grey : grey.withAlpha ((juce::uint8) 0x4c));
    corner->draw (g, 1.0f);
}

void TrellisLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

//==============================================================================
juce::TextLayout TrellisLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.append (text, getPopupMenuFont(), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, 400.0f);
    return layout;
}

juce::Rectangle<int> TrellisLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // Goes through the same layout as drawTooltip, so the measured size fits what is drawn. The
    // colour has no effect on the size.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // Adds 9 pixels at each side and 4.5 above and below; the centred text in drawTooltip turns
    // this into even margins. A text 100.4 wide gives 118.
    const auto w = (int) (layout.getWidth() + 18.0f);
    const auto h = (int) (layout.getHeight() + 9.0f);

    // Opens towards the middle of the parent, with a wider gap on the right to clear the pointer.
    // In a parent from 0 to 800 with w = 118, a mouse at 700 gives 570, so the tip ends at 688; a
    // mouse at 100 gives 124.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    // Moves a tip that would still cross the parent's edge back inside.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void TrellisLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    // setColourScheme does not set this id, so the base class's default applies.
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 3.0f, 1.0f);

    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> ((float) width, (float) height));
}

} // namespace trellis
