/*
 * Puts knobs, buttons, a top box and a badge on one window, brings them into their states by
 * direct calls, and writes snapshots as PNG files. The window is used three times: after a press
 * on the big knob, under the loading overlay and with the type-in field open, so what one step
 * sets stays for the next. Menus and the tooltip need no component: the look-and-feel paints them
 * straight into images. No message loop runs in between, so mouse events, fades and timer ticks
 * are delivered by hand.
 */
#include "tests/gui/GuiTestSupport.h"

#include "trellis/audio/TrellisParameterFloat.h"
#include "trellis/gui/LoadingOverlay.h"
#include "trellis/gui/LockMenuIcons.h"
#include "trellis/gui/SharedData.h"
#include "trellis/gui/TrellisLookAndFeel.h"
#include "trellis/gui/TrellisTopBox.h"
#include "trellis/gui/TrellisTopNotificationAmount.h"

#include <gtest/gtest.h>

// Renders the kit's widgets at twice their size into PLINTH_PICTURE_DIR, for a person to look
// at; nothing is compared. Skipped unless the variable names a folder.
TEST (WidgetPictures, RenderTheKit)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("PLINTH_PICTURE_DIR", {});

    if (folder.isEmpty())
        GTEST_SKIP() << "PLINTH_PICTURE_DIR is not set";

    const juce::File out (folder);
    out.createDirectory();
    const auto save = [&out] (const juce::Image& image, const juce::String& name)
    {
        // The stream appends to a file that exists, so a picture from an earlier run has to go
        // first, or the new PNG would land behind the old one.
        out.getChildFile (name).deleteFile();
        juce::FileOutputStream stream (out.getChildFile (name));
        juce::PNGImageFormat().writeImageToStream (image, stream);
    };

    // Declared before the window and the widgets, so it is destroyed after them: components do not
    // own their look-and-feel.
    trellis::TrellisLookAndFeel lookAndFeel;
    const auto store = SharedData::getInstance();
    trellis::TrellisParameterFloat mix { juce::ParameterID ("Mix", 1), 0.7f, nullptr, std::pair { 0.0f, 1.0f } };

    juce::Component window;
    window.setLookAndFeel (&lookAndFeel);
    window.setBounds (0, 0, 480, 460);
    window.setOpaque (true);

    struct Backdrop : juce::Component
    {
        juce::Image image;
        void paint (juce::Graphics& g) override { g.drawImage (image, getLocalBounds().toFloat()); }
    } backdrop;
    backdrop.image = store->backgroundImage;
    backdrop.setBounds (window.getLocalBounds());
    // Added first, so it lies beneath the widgets added later; it spans the whole window, which is
    // declared opaque but paints nothing of its own.
    window.addAndMakeVisible (backdrop);

    trellis::TrellisKnob big, small;
    for (auto* knob : { &big, &small })
        window.addAndMakeVisible (*knob);

    big.bindToParameter (&mix, store->mainKnobImage, 129, 60, 120);
    big.setValueDisplayMode (2, &window);
    big.imageScale = 2;
    big.bubbleYOffset = -131.0f - 36.0f;
    big.placeLockIndicator();
    big.setLocked (true);

    small.bindToParameter (&mix, store->speedKnobImage, 129, 260, 160);
    small.setValueDisplayMode (2, &window);
    small.placeLockIndicator();
    // Both knobs are bound to mix. Setting 0.2 without a notification keeps the change from the
    // slider's listeners.
    small.setValue (0.2, juce::dontSendNotification);

    trellis::TrellisButton start;
    window.addAndMakeVisible (start);
    start.attachParameter (nullptr, store->startStopOffImage, store->startStopOnImage, 330, 300);
    start.setImageScale (2);
    trellis::TrellisButton startOn;
    window.addAndMakeVisible (startOn);
    startOn.attachParameter (nullptr, store->startStopOffImage, store->startStopOnImage, 400, 300);
    startOn.setImageScale (2);
    startOn.setToggleState (true, juce::dontSendNotification);

    trellis::TrellisTopBox box;
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 200, 40);
    trellis::TrellisTopNotificationAmount badge;
    window.addAndMakeVisible (badge);
    badge.setTopLeftPosition (220, 14);
    badge.setAmount (3);

    // A press shows the fading bubble over the big knob.
    guitest::ScriptedKnob pressed;
    juce::ignoreUnused (pressed);
    big.mouseDown (guitest::mouseEvent (big, { 30.0f, 30.0f }, guitest::leftButton));

    if (big.fadingBubble != nullptr)
        guitest::fadeIsOver (*big.fadingBubble, 0.5f);

    big.mouseUp (guitest::mouseEvent (big, { 30.0f, 30.0f }, guitest::leftButton));

    save (window.createComponentSnapshot (window.getLocalBounds(), true, 2.0f), "kit-window.png");

    // The lock menu's items, drawn as the menu draws them.
    juce::Image menu (juce::Image::ARGB, 240, 6 + 26 * 5, true);
    {
        juce::Graphics g (menu);
        lookAndFeel.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
        auto icon = juce::Drawable::createFromImageData (nullptr, 0);
        juce::ignoreUnused (icon);
        const char* texts[] = { "Edit Value", "", "Parameter Lock", "Lock All", "Unlock All" };
        for (int i = 0; i < 5; ++i)
        {
            g.saveState();
            g.setOrigin (2, 3 + 26 * i);
            // The flags are separator, active, highlighted, ticked and sub-menu: row 1 is the
            // separator, row 2 is highlighted and has a sub-menu, row 3 is ticked and row 4 is
            // disabled. The separator is 10 high yet keeps its slot of 26.
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 236, i == 1 ? 10 : 26 }, i == 1, i != 4, i == 2, i == 3, i == 2,
                                           texts[i], i == 0 ? "Shift" : "", nullptr, nullptr);
            g.restoreState();
        }
    }
    save (menu, "kit-menu.png");

    trellis::LoadingOverlay overlay;
    overlay.setSize (480, 460);
    overlay.timerCallback();
    overlay.timerCallback();
    // The overlay is no child of the window, so it is painted over a snapshot; scale 1 keeps the
    // picture at the overlay's own 480 x 460.
    juce::Image veiled = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    {
        juce::Graphics g (veiled);
        overlay.paintEntireComponent (g, true);
    }
    save (veiled, "kit-overlay.png");

    // The tooltip at the size that the look-and-feel gives it.
    const juce::String tipText ("Balance between the main input and the side chain");
    const auto tipBounds = lookAndFeel.getTooltipBounds (tipText, { 10, 10 }, { 0, 0, 1000, 1000 });
    juce::Image tip (juce::Image::ARGB, tipBounds.getWidth() * 2, tipBounds.getHeight() * 2, true);
    {
        juce::Graphics g (tip);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        lookAndFeel.drawTooltip (g, tipText, tipBounds.getWidth(), tipBounds.getHeight());
    }
    save (tip, "kit-tooltip.png");

    // The lock sub-menu with its padlock icons, and the type-in field open under a knob.
    juce::Image lockMenu (juce::Image::ARGB, 2 * 160, 2 * (4 + 24 * 3 + 10), true);
    {
        juce::Graphics g (lockMenu);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        lookAndFeel.drawPopupMenuBackground (g, 160, 4 + 24 * 3 + 10);
        const auto colour = lookAndFeel.findColour (juce::Label::textColourId);
        auto open = trellis::makePadlockIcon (false, colour);
        auto closed = trellis::makePadlockIcon (true, colour);
        // The icons are borrowed: open and closed own them and live until the block ends, past the
        // last row drawn.
        const struct { const char* text; juce::Drawable* icon; bool separator; bool highlighted; } rows[] = {
            { "Lock", open.get(), false, true }, { "", nullptr, true, false },
            { "Lock All", nullptr, false, false }, { "Unlock", closed.get(), false, false },
        };
        // Rows of 24, 10, 24 and 24 start at 2, 26, 36 and 60 and end at 84, which leaves 2 of the
        // 86 below.
        int y = 2;
        for (const auto& row : rows)
        {
            const auto h = row.separator ? 10 : 24;
            g.saveState();
            g.setOrigin (2, y);
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 156, h }, row.separator, true, row.highlighted, false, false,
                                           row.text, {}, row.icon, nullptr);
            g.restoreState();
            y += h;
        }
    }
    save (lockMenu, "kit-lock-menu.png");

    big.typeInWidth = 70;
    big.openTypeInBubble();

    if (big.typeInBubble != nullptr)
        guitest::fadeIsOver (*big.typeInBubble, 0.5f);
    save (window.createComponentSnapshot ({ 0, 0, 240, 240 }, true, 2.0f), "kit-type-in.png");

    // Detaches the window, and with it the children that inherit from it, while the look-and-feel
    // still exists.
    window.setLookAndFeel (nullptr);
}
