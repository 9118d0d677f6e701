#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"

#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/PlinthVantaPluginWindowTestAccess.h"
#include "tests/unit/ScopedDataHome.h"
#include "trellis/gui/MessageBoxes.h"
#include "trellis/gui/ScopedDefaultFaces.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
/** A software renderer that notes the face of every glyph it draws. What a widget asks of
    its look-and-feel does not show which face the framework finally draws with (a plain
    font is looked up through the default look-and-feel, whichever draws it); this does. */
class GlyphFaceProbe : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphFaceProbe (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        const auto face = getFont().getTypefacePtr();
        auto& seen = faces[face.get()];
        seen.name = face != nullptr ? face->getName() + " " + face->getStyle() : juce::String ("no face");
        ++seen.glyphs;
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    struct Seen
    {
        juce::String name;
        int glyphs = 0;
    };

    std::map<juce::Typeface*, Seen> faces;
};

/** What a component drew, at twice its size, and in which faces. */
struct Rendering
{
    juce::Image picture;
    std::map<juce::Typeface*, GlyphFaceProbe::Seen> faces;

    int glyphs() const
    {
        int n = 0;

        for (auto& [face, seen] : faces)
            n += seen.glyphs;

        return n;
    }

    /** The faces other than the two embedded ones. */
    juce::StringArray strangers() const
    {
        const auto* regular = trellis::TrellisLookAndFeel::getRegularTypeface().get();
        const auto* bold = trellis::TrellisLookAndFeel::getBoldTypeface().get();
        juce::StringArray names;

        for (auto& [face, seen] : faces)
            if (face != regular && face != bold)
                names.add (seen.name + " (" + juce::String (seen.glyphs) + " glyphs)");

        return names;
    }
};

Rendering render (const std::function<void (juce::Graphics&)>& paint, int width, int height)
{
    Rendering result { juce::Image (juce::Image::ARGB, juce::jmax (1, width * 2), juce::jmax (1, height * 2), true), {} };

    {
        GlyphFaceProbe probe (result.picture);
        probe.addTransform (juce::AffineTransform::scale (2.0f));

        {
            juce::Graphics g (probe);
            paint (g);
        }

        result.faces = probe.faces;
    }

    return result;
}

Rendering render (juce::Component& component)
{
    return render ([&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); },
                   component.getWidth(), component.getHeight());
}

juce::AlertWindow* openAlertWindow()
{
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            return alert;

    return nullptr;
}

class EditorTypefaceTest : public testing::Test
{
protected:
    EditorTypefaceTest()
    {
        editor = std::make_unique<PlinthVantaEditor> (processor);
        window = editor->getWindow();
    }

    ~EditorTypefaceTest() override
    {
        closeEditor (editor);
    }

    /** Opens a menu with the given action and returns the window's child that shows it (the
        framework names its menu windows "menu"). */
    juce::Component::SafePointer<juce::Component> openMenu (const std::function<void()>& open)
    {
        open();
        juce::Component::SafePointer<juce::Component> menu;

        pumpUntil ([&]
        {
            for (auto* child : window->getChildren())
                if (child->getName() == "menu" && child->isVisible() && child->getWidth() > 0)
                    menu = child;

            return menu != nullptr;
        });

        return menu;
    }

    void expectEmbeddedFaces (const char* what, const Rendering& rendering)
    {
        EXPECT_GT (rendering.glyphs(), 0) << what << " drew no text";
        EXPECT_EQ (rendering.strangers().joinIntoString (", "), "") << what << " drew in other faces";
        savePicture (rendering.picture, juce::String ("typeface-") + juce::String (what).replaceCharacter (' ', '-'));
    }

    /** The window's parts, which the tests look at and drive. */
    PlinthVantaPluginWindow::TestAccess parts() const { return partsOf (*window); }

    ScopedDataHome home;
    PlinthVantaProcessor processor;
    std::unique_ptr<PlinthVantaEditor> editor;
    PlinthVantaPluginWindow* window = nullptr;
};

TEST_F (EditorTypefaceTest, TheKnobsBubblesAndTypeInFieldDrawInTheEmbeddedFaces)
{
    auto& knob = parts().knobFor (processor.lfoRate);
    const auto centre = knob.getLocalBounds().getCentre().toFloat();

    knob.mouseDown (makeMouseEvent (knob, centre, leftButton(), centre));
    knob.mouseUp (makeMouseEvent (knob, centre, leftButton(), centre));
    ASSERT_NE (knob.fadingBubble, nullptr);
    ASSERT_TRUE (fadeIsOver (*knob.fadingBubble, 0.9f)) << "the bubble did not fade in";
    expectEmbeddedFaces ("fading bubble", render (*knob.fadingBubble));

    knob.openTypeInBubble();
    ASSERT_NE (knob.typeInBubble, nullptr);
    ASSERT_TRUE (fadeIsOver (*knob.typeInBubble, 0.9f)) << "the type-in field did not fade in";
    expectEmbeddedFaces ("type-in field", render (*knob.typeInBubble));

    // the pop-up bubble of display mode 1, which this panel does not use but the knob offers
    auto& mix = parts().knobFor (processor.mix);
    mix.setValueDisplayMode (1, window);
    const auto mixCentre = mix.getLocalBounds().getCentre().toFloat();
    mix.mouseDown (makeMouseEvent (mix, mixCentre, leftButton(), mixCentre));
    ASSERT_NE (mix.popupBubble, nullptr);
    // its drop shadow draws it through an image of its own, which the probe cannot see into
    mix.popupBubble->setComponentEffect (nullptr);
    expectEmbeddedFaces ("pop-up bubble", render (*mix.popupBubble));
    mix.mouseUp (makeMouseEvent (mix, mixCentre, leftButton(), mixCentre));
    mix.setValueDisplayMode (2, window);
}

TEST_F (EditorTypefaceTest, EveryMenuDrawsInTheEmbeddedFaces)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display";

    // on screen, as in a host: a menu of a window that is not showing closes at once
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return editor->isShowing(); })) << "the editor did not show";

    auto& display = parts().lfoDisplay();
    const juce::Point<float> inDisplay (30.0f, 30.0f);

    struct Case { const char* what; std::function<void()> open; };
    const Case cases[] {
        { "knob menu", [this] { parts().knobFor (processor.balance).showContextMenu(); } },
        { "options menu", [this] { window->showOptionsMenu(); } },
        { "preset menu", [this] { parts().presetBox().showMenu(); } },
        { "social menu", [this] { window->showSocialMenu(); } },
        { "shape menu", [&] { display.mouseDown (makeMouseEvent (display, inDisplay, leftButton(), inDisplay));
                              display.mouseUp (makeMouseEvent (display, inDisplay, leftButton(), inDisplay)); } },
    };

    for (const auto& c : cases)
    {
        auto menu = openMenu (c.open);
        ASSERT_NE (menu.getComponent(), nullptr) << c.what;
        expectEmbeddedFaces (c.what, render (*menu));
        ASSERT_TRUE (closeMenusAndWait()) << c.what;
    }

    editor->removeFromDesktop();
}

TEST_F (EditorTypefaceTest, TheOverlaysAndSmallWidgetsDrawInTheEmbeddedFaces)
{
    window->showNotifications();
    ASSERT_TRUE (fadeIsOver (parts().notificationWindow(), 0.9f)) << "the notification window did not fade in";
    expectEmbeddedFaces ("notification window", render (parts().notificationWindow()));
    parts().notificationWindow().setVisible (false);

    auto& about = parts().aboutWindow();
    about.showAbout();
    const auto logo = about.getLogoStrip().getCentre().toFloat();

    for (int i = 0; i < 4; ++i)
        about.mouseDown (makeMouseEvent (about, logo, leftButton(), logo));

    ASSERT_TRUE (fadeIsOver (about.getBubble(), 0.9f)) << "the bubble did not fade in";
    expectEmbeddedFaces ("about window", render (about));
    about.setVisible (false);

    auto& badge = parts().notificationBadge();
    badge.setAmount (3);
    expectEmbeddedFaces ("notification badge", render (badge));

    auto& overlay = parts().loadingOverlay();
    overlay.setVisible (true);
    expectEmbeddedFaces ("loading overlay", render (overlay));
    overlay.setVisible (false);

    auto& lookAndFeel = *processor.lookAndFeel;
    expectEmbeddedFaces ("tooltip", render ([&lookAndFeel] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, "Tempo-synced rate", 140, 26); },
                                            140, 26));

    expectEmbeddedFaces ("window", render (*window));
}

TEST_F (EditorTypefaceTest, TheMessageBoxesTheEditorShowsDrawInTheEmbeddedFaces)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display";

    struct Case { const char* what; std::function<void()> show; const char* close; };
    const Case cases[] {
        { "question box", [this] { trellis::MessageBoxes::getSystemInstance().askOkCancel (window, "Delete Preset",
                                                                                           "Do you want to delete the preset Warm Pad?",
                                                                                           [] (int) {}); },
          "Cancel" },
        { "error box", [this] { trellis::MessageBoxes::getSystemInstance().showError (window, "Could not save preset",
                                                                                      "The folder cannot be written."); },
          "OK" },
    };

    for (const auto& c : cases)
    {
        c.show();
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; })) << c.what;
        ASSERT_TRUE (fadeIsOver (*openAlertWindow(), 0.9f)) << c.what << " did not show";
        expectEmbeddedFaces (c.what, render (*openAlertWindow()));
        openAlertWindow()->triggerButtonClick (c.close);
        ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() == nullptr; })) << c.what;
    }
}

TEST (EditorDefaultFaces, LastsWhileAnyEditorIsOpenAndNeverOutlivesIt)
{
    ScopedDataHome home;
    const auto isFrameworkDefault = []
    {
        return ! trellis::ScopedDefaultFaces::isInstalled();
    };

    ASSERT_TRUE (isFrameworkDefault());

    // two instances, their editors closed in either order, and processors going first
    for (const auto closeFirstOpenedFirst : { true, false })
    {
        auto first = std::make_unique<PlinthVantaProcessor>();
        auto second = std::make_unique<PlinthVantaProcessor>();
        auto firstEditor = std::make_unique<PlinthVantaEditor> (*first);
        EXPECT_TRUE (trellis::ScopedDefaultFaces::isInstalled());
        auto secondEditor = std::make_unique<PlinthVantaEditor> (*second);

        (closeFirstOpenedFirst ? firstEditor : secondEditor) = nullptr;
        (closeFirstOpenedFirst ? first : second) = nullptr;
        EXPECT_TRUE (trellis::ScopedDefaultFaces::isInstalled()) << "one editor is still open";

        // a plain font still draws in the embedded face for the editor that is left
        const auto plain = render ([] (juce::Graphics& g) { g.setFont (juce::Font (14.0f)); g.drawText ("1/8D", 0, 0, 60, 20, juce::Justification::centred); }, 60, 20);
        EXPECT_EQ (plain.strangers().joinIntoString (", "), "");

        firstEditor = nullptr;
        secondEditor = nullptr;
        EXPECT_TRUE (isFrameworkDefault()) << "the last editor took its default with it";

        // the framework's default is whole again: a component drawn now uses it safely
        juce::Label label ({}, "text");
        label.setSize (60, 20);
        render (label);
    }
}
} // namespace
