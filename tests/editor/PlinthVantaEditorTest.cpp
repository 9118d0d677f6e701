/*
 * Drives the editor shell from outside: the size it opens at, how a resize is constrained, when
 * the size reaches the settings file and what a double click on the corner does. The scale travels
 * both ways. On opening, the processor's windowSize preference sets the editor's size and the
 * window's transform; on a resize, the editor writes the new scale back to the preference and
 * starts a delayed save. The tests read that save from disk as XML, so those that expect a delayed
 * write must first pump messages until no save is pending.
 */
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "plugin/editor/PlinthVantaPluginWindow.h"

#include "tests/editor/EditorTestSupport.h"
#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

namespace
{
class EditorShellTest : public testing::Test
{
protected:
    // Parses the file afresh at each call, so a test sees what is on disk at that moment. The
    // result is null when there is no file or it does not parse.
    std::unique_ptr<juce::XmlElement> readPluginSettings() const
    {
        return juce::parseXML (home.getPluginSettingsFile());
    }

    // Returns -1.0 both for a missing file and for a missing attribute, a value that no real scale
    // can equal, so a comparison with an expected scale fails instead of passing by accident.
    double storedWindowSize() const
    {
        const auto xml = readPluginSettings();
        return xml != nullptr ? xml->getDoubleAttribute ("WindowSize", -1.0) : -1.0;
    }

    std::unique_ptr<PlinthVantaEditor> openEditor()
    {
        return std::make_unique<PlinthVantaEditor> (processor);
    }

    // Goes through setBoundsConstrained because a plain setSize would skip the editor's size
    // limits and aspect ratio. The position stays as it is, so the right and bottom edges are the
    // ones that move.
    static void resizeLikeTheCorner (PlinthVantaEditor& editor, int width, int height)
    {
        editor.setBoundsConstrained ({ editor.getX(), editor.getY(), width, height });
    }

    // Declared before the processor, so the data home exists when the processor is constructed and
    // is still there when it is destroyed.
    ScopedDataHome home;
    PlinthVantaProcessor processor;
};

TEST_F (EditorShellTest, OpensAtTheStoredScaleWithTheWindowScaledToIt)
{
    struct Case { double stored; int width; int height; };

    // The sizes are the stored scale times 480 by 460: 1.25 gives 600 by 575.
    const Case cases[] { { 1.0, 480, 460 }, { 1.25, 600, 575 }, { 0.75, 360, 345 }, { 2.0, 960, 920 }, { 0.5, 240, 230 } };

    for (const auto& c : cases)
    {
        processor.editorPreferences.windowSize = c.stored;
        const auto editor = openEditor();

        EXPECT_EQ (editor->getWidth(), c.width) << c.stored;
        EXPECT_EQ (editor->getHeight(), c.height) << c.stored;

        auto* window = editor->getWindow();
        ASSERT_NE (window, nullptr);
        // The window keeps its own 480 by 460 bounds at every scale here; the transform alone
        // enlarges it. That is why its right edge in the editor, 480 times the scale, must equal
        // the editor's width.
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 480, 460));
        EXPECT_EQ (window->getTransform().mat00, (float) c.stored);
        EXPECT_EQ (window->getTransform().mat11, (float) c.stored);
        EXPECT_EQ (window->getTransform().mat02, 0.0f);
        EXPECT_EQ (window->getBoundsInParent().getRight(), c.width);
    }
}

TEST_F (EditorShellTest, AStoredScaleFromTheSettingsFileOpensTheEditorAtIt)
{
    {
        GlobalSettings settings;
        settings.reloadPluginSettings();
        settings.setPluginDouble ("WindowSize", 1.25);
        ASSERT_TRUE (settings.savePluginSettings());
    }

    // A second processor is needed: the fixture's one was constructed before the file was written,
    // so it cannot show that the value is read from disk.
    PlinthVantaProcessor reopened;
    PlinthVantaEditor editor (reopened);
    EXPECT_EQ (editor.getWidth(), 600);
    EXPECT_EQ (editor.getHeight(), 575);
}

TEST_F (EditorShellTest, ResizingKeepsTheAspectRatioAndTheLimits)
{
    const auto editor = openEditor();
    ASSERT_TRUE (editor->isResizable());
    ASSERT_NE (editor->getCornerResizer(), nullptr);

    struct Case { int askedWidth; int askedHeight; int width; int height; double scale; };

    // The cases run in order on one editor, and each starts from the size the last one left. From
    // 720 by 690, asking for 720 by 400 changes the height alone, so the width becomes 400 * 480 /
    // 460 = 417 and the scale 417 / 480 = 0.86875. Asking for the same 720 by 400 from there
    // changes the width alone, and the height becomes 690. Reordering the rows changes what they
    // expect.
    const Case cases[] {
        { 720, 690, 720, 690, 1.5 },
        { 720, 400, 417, 400, 0.86875 }, // only the height asked to change: the width follows it
        { 720, 400, 720, 690, 1.5 },     // the height follows the width
        { 2000, 1900, 960, 920, 2.0 },
        { 100, 90, 240, 230, 0.5 },
        { 480, 460, 480, 460, 1.0 },
    };

    for (const auto& c : cases)
    {
        resizeLikeTheCorner (*editor, c.askedWidth, c.askedHeight);

        // One pixel of slack covers rounding to whole pixels. On a width of 480 that pixel is
        // worth about 0.002 of scale, which the 0.005 below allows for.
        EXPECT_NEAR (editor->getWidth(), c.width, 1) << c.askedWidth << " x " << c.askedHeight;
        EXPECT_NEAR (editor->getHeight(), c.height, 1) << c.askedWidth << " x " << c.askedHeight;
        EXPECT_NEAR (processor.editorPreferences.windowSize, c.scale, 0.005);
        EXPECT_FLOAT_EQ (editor->getWindow()->getTransform().mat00, (float) processor.editorPreferences.windowSize);
    }
}

TEST_F (EditorShellTest, AScaleOutsideTheRangeIsClampedWhateverTheSize)
{
    const auto editor = openEditor();

    // 1200 / 480 would be a scale of 2.5, and the 100 below about 0.21; the stored preference must
    // stop at 2.0 and 0.5.
    editor->setSize (1200, 1150);  // a host that ignores the limits
    EXPECT_EQ (processor.editorPreferences.windowSize, 2.0);

    editor->setSize (100, 96);
    EXPECT_EQ (processor.editorPreferences.windowSize, 0.5);
}

TEST_F (EditorShellTest, TheSettingsFileHoldsTheNewSizeOneAndAHalfSecondsAfterAResize)
{
    const auto editor = openEditor();
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->isSavePending(); }));  // the save that every opening makes
    ASSERT_EQ (storedWindowSize(), 1.0);

    resizeLikeTheCorner (*editor, 720, 690);
    EXPECT_TRUE (editor->isSavePending());
    EXPECT_EQ (editor->getPendingDelay(), PlinthVantaEditor::saveDelayMs);
    // The file must still hold the old size here: the resize has changed the preference but the
    // delay has not run out.
    EXPECT_EQ (storedWindowSize(), 1.0);

    ASSERT_TRUE (pumpUntil ([&] { return ! editor->isSavePending(); }));
    EXPECT_DOUBLE_EQ (storedWindowSize(), 1.5);
}

TEST_F (EditorShellTest, ClosingRightAfterAResizeStillSavesTheSize)
{
    {
        // No messages are pumped between the resize and the end of this scope, so the delay cannot
        // run out. The size read afterwards must have been written by the closing itself.
        const auto editor = openEditor();
        resizeLikeTheCorner (*editor, 720, 690);
    }

    EXPECT_DOUBLE_EQ (storedWindowSize(), 1.5);
}

TEST_F (EditorShellTest, ClosingRightAfterADoubleClickOnTheCornerSavesOneHundredPercent)
{
    {
        const auto editor = openEditor();
        resizeLikeTheCorner (*editor, 720, 690);
        // Lets the resize's own save finish first, so that 1.5 is on disk and what is pending at
        // the close belongs to the reset.
        ASSERT_TRUE (pumpUntil ([&] { return ! editor->isSavePending(); }));

        auto& corner = *editor->getCornerResizer();
        const juce::Point<float> at (5.0f, 5.0f);
        // The event names the corner as its component but is handed to the editor's mouseDown,
        // which has to tell the corner from other components. The last argument is the click
        // count.
        editor->mouseDown (makeMouseEvent (corner, at, leftButton(), at, 2));
        ASSERT_EQ (editor->getPendingDelay(), PlinthVantaEditor::resetDelayMs);
    }

    // The editor closed before the reset's delay ran out, so closing must finish the reset and
    // store 1.0, not the 1.5 left on disk.
    EXPECT_EQ (processor.editorPreferences.windowSize, 1.0);
    EXPECT_DOUBLE_EQ (storedWindowSize(), 1.0);
}

TEST_F (EditorShellTest, OpeningAndClosingAtOnceWritesNothingAndWaitingWritesOnce)
{
    const auto file = home.getPluginSettingsFile();
    const auto before = file.existsAsFile() ? file.loadFileAsString() : juce::String();
    const auto modified = file.getLastModificationTime();

    {
        // Destroyed before messages are pumped, so the save that opening schedules must be
        // dropped. Both the text and the modification time are compared, since a rewrite with
        // equal contents would change the time alone.
        const auto editor = openEditor();
    }

    EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String(), before);
    EXPECT_EQ (file.getLastModificationTime(), modified);

    // 0.25 and -0.125 are exact in binary, so they survive the way from float to text to double
    // and can be compared with EXPECT_EQ.
    processor.editorPreferences.brightness = 0.25f;
    processor.editorPreferences.contrast = -0.125f;
    processor.animation.store (false);
    processor.disableSidechain.store (true);

    const auto editor = openEditor();
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->isSavePending(); }));

    const auto xml = readPluginSettings();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getDoubleAttribute ("WindowSize"), 1.0);
    EXPECT_EQ (xml->getDoubleAttribute ("Brightness"), 0.25);
    EXPECT_EQ (xml->getDoubleAttribute ("Contrast"), -0.125);
    EXPECT_EQ (xml->getStringAttribute ("Animation"), "0");
    EXPECT_EQ (xml->getStringAttribute ("DisableSidechain"), "1");
}

TEST_F (EditorShellTest, OpeningAndClosingAtOnceWritesNothingWhateverTheStoredScale)
{
    // scales whose size in whole pixels gives back a slightly different scale
    const auto file = home.getPluginSettingsFile();

    // A scale of 0.77 asks for 369.6 pixels of width, and neither 369 nor 370 divided by 480 gives
    // 0.77 back. Closing must not take that difference for a resize and save it.
    for (const auto stored : { 1.0, 0.77, 1.3337, 1.9999 })
    {
        const auto before = file.existsAsFile() ? file.loadFileAsString() : juce::String();
        processor.editorPreferences.windowSize = stored;

        {
            const auto editor = openEditor();
        }

        EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String(), before) << stored;
    }
}

TEST_F (EditorShellTest, ADoubleClickOnTheCornerReturnsToOneHundredPercent)
{
    const auto editor = openEditor();
    resizeLikeTheCorner (*editor, 720, 690);
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->isSavePending(); }));
    ASSERT_DOUBLE_EQ (storedWindowSize(), 1.5);

    auto& corner = *editor->getCornerResizer();
    const juce::Point<float> at (5.0f, 5.0f);

    // The two clicks that must do nothing come before the real one, because isSavePending would
    // already be true after it and could not show a wrong start.
    editor->mouseDown (makeMouseEvent (corner, at, leftButton(), at, 1));
    EXPECT_FALSE (editor->isSavePending()) << "a single click started the reset";

    auto* window = editor->getWindow();
    editor->mouseDown (makeMouseEvent (*window, at, leftButton(), at, 2));
    EXPECT_FALSE (editor->isSavePending()) << "a double click on the window started the reset";

    editor->mouseDown (makeMouseEvent (corner, at, leftButton(), at, 2));
    EXPECT_TRUE (editor->isSavePending());
    EXPECT_EQ (editor->getPendingDelay(), PlinthVantaEditor::resetDelayMs);

    // The size is checked after the wait because the reset is itself delayed; by the time nothing
    // is pending it must have been both applied and stored.
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->isSavePending(); }));
    EXPECT_EQ (editor->getWidth(), 480);
    EXPECT_EQ (editor->getHeight(), 460);
    EXPECT_EQ (processor.editorPreferences.windowSize, 1.0);
    EXPECT_DOUBLE_EQ (storedWindowSize(), 1.0);
    EXPECT_FALSE (editor->isSavePending());
}

TEST_F (EditorShellTest, PaintsItsBackgroundWhereTheWindowDoesNotReach)
{
    const auto editor = openEditor();
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (image);
    // Calling paint directly draws the editor without its child window, which would otherwise
    // cover this pixel. An opaque component promises JUCE to fill its whole area, so the
    // background must be painted even where the window usually lies.
    editor->paint (g);
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xff2c2c2du);
    EXPECT_TRUE (editor->isOpaque());
}
} // namespace
