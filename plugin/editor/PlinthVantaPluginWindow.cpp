// The window itself, the hub of the editor: construction and its image loader, the
// controls' callbacks that write the parameters, the timers that pull them back and
// animate the gears, the gears and their click-sample switch, the lock list and the
// brightness/contrast rebuild. Its builders and handlers live beside it:
// PlinthVantaPluginWindowTopBar.cpp, ...ControlPanel.cpp and ...OptionsMenu.cpp.

#include "plugin/editor/PlinthVantaPluginWindow.h"

#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "trellis/audio/MakerSettingsKeys.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/gui/ParameterGesture.h"
#include "trellis/gui/SharedData.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <PlinthVantaArtwork.h>

#include <cmath>

namespace
{
constexpr int windowWidth = PlinthVantaEditor::logicalWidth;
constexpr int windowHeight = PlinthVantaEditor::logicalHeight;

const juce::Colour menuIconColour (0xff202020);  // the menus' text colour

juce::Image decodeImage (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

int roundHalfToEven (float value)
{
    return (int) std::nearbyint (value);
}
} // namespace

PlinthVantaPluginWindow::PlinthVantaPluginWindow (PlinthVantaProcessor& p, PlinthVantaEditor& e)
    : processor (&p),
      editor (&e)
{
    loadingOverlay.setAlwaysOnTop (true);
    notificationWindow.setAlwaysOnTop (true);
    linkA.setBufferedToImage (true);
    linkB.setBufferedToImage (true);
    knobFrame.setBufferedToImage (true);
    knobFrame.setInterceptsMouseClicks (false, false);

    // The images are drawn from twice their size through the window's scale, which costs a
    // resampling pass on every paint. The parts that do not change keep a copy at the
    // screen's resolution: the gears timer repaints the frame above the gears 100 times a
    // second, and a host's full repaint finds most of the window ready.
    background.setCachedComponentImage (new ScreenImageCache (background, [this] (float scale)
                                                              { return gearsDisplay.getAreaPaintedOver (background, scale); }));
    gearsBoxBuffer = new ScreenImageCache (gearsOverlay, [this] (float scale)
                                           { return gearsDisplay.getAreaPaintedOver (gearsOverlay, scale); });
    gearsOverlay.setCachedComponentImage (gearsBoxBuffer);
    gearsDisplay.setBoxAbove (gearsOverlay, *gearsBoxBuffer);
    displayBackground.setBufferedToImage (true);

    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);

    if (windowSettings.getMakerBool (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::accelerateGui), false))
        openGLContext.attachTo (*getTopLevelComponent());

    setSize (windowWidth, windowHeight);
    setOpaque (true);

    loadImages();
    buildTopBar();
    buildPanel();
    buildOptionsMenu();

    optionsMenu.setLookAndFeel (processor->lookAndFeel.get());

    startTimer (resyncTimer, processor->editorPreferences.editorTimerInterval);

    animateGears (processor->animation.load());

    addChildComponent (aboutWindow);
    aboutWindow.setSize (getWidth(), getHeight());
    addChildComponent (notificationWindow);
    notificationWindow.setSize (getWidth(), getHeight());
    addChildComponent (loadingOverlay);
    loadingOverlay.setSize (getWidth(), getHeight());

    if (auto* trellisLookAndFeel = processor->lookAndFeel.get(); trellisLookAndFeel != &getLookAndFeel())
        setLookAndFeel (trellisLookAndFeel);
}

PlinthVantaPluginWindow::~PlinthVantaPluginWindow()
{
    // a host closing the editor under a held knob would otherwise stay in its gesture
    for (auto* slider : knobsInGesture)
        if (auto* parameter = parameterOf (slider))
            parameter->endChangeGesture();

    knobsInGesture.clear();

    setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);
    socialMenu.setLookAndFeel (nullptr);
    lfoDisplay.setDisplayLookAndFeel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    openGLContext.detach();
}

//==============================================================================
void PlinthVantaPluginWindow::loadImages()
{
    displayBackgroundImage = decodeImage (PlinthVantaArtwork::wavebox_png, PlinthVantaArtwork::wavebox_pngSize);
    largeShadowImage = decodeImage (PlinthVantaArtwork::knob_shadow_png, PlinthVantaArtwork::knob_shadow_pngSize);
    speedShadowImage = decodeImage (PlinthVantaArtwork::speed_knob_shadow_png, PlinthVantaArtwork::speed_knob_shadow_pngSize);
    smallShadowImage = decodeImage (PlinthVantaArtwork::small_knob1_shadow_png, PlinthVantaArtwork::small_knob1_shadow_pngSize);
    // the dark note while sync is off, the bright one while it is on
    lfoSyncNormalImage = decodeImage (PlinthVantaArtwork::sync_off_png, PlinthVantaArtwork::sync_off_pngSize);
    lfoSyncToggledImage = decodeImage (PlinthVantaArtwork::sync_on_png, PlinthVantaArtwork::sync_on_pngSize);
    gearsBoxImage = decodeImage (PlinthVantaArtwork::gears_box_png, PlinthVantaArtwork::gears_box_pngSize);

    // the dimmer drawing of each pair is the normal image, the brighter one the pressed one;
    // Bypass is dark while bypassed and bright while the effect runs
    prevNormalImage = decodeImage (PlinthVantaArtwork::prev_off_2x_png, PlinthVantaArtwork::prev_off_2x_pngSize);
    prevPressedImage = decodeImage (PlinthVantaArtwork::prev_on_2x_png, PlinthVantaArtwork::prev_on_2x_pngSize);
    nextNormalImage = decodeImage (PlinthVantaArtwork::next_off_2x_png, PlinthVantaArtwork::next_off_2x_pngSize);
    nextPressedImage = decodeImage (PlinthVantaArtwork::next_on_2x_png, PlinthVantaArtwork::next_on_2x_pngSize);
    saveNormalImage = decodeImage (PlinthVantaArtwork::save_off_2x_png, PlinthVantaArtwork::save_off_2x_pngSize);
    savePressedImage = decodeImage (PlinthVantaArtwork::save_on_2x_png, PlinthVantaArtwork::save_on_2x_pngSize);
    deleteNormalImage = decodeImage (PlinthVantaArtwork::delete_off_2x_png, PlinthVantaArtwork::delete_off_2x_pngSize);
    deletePressedImage = decodeImage (PlinthVantaArtwork::delete_on_2x_png, PlinthVantaArtwork::delete_on_2x_pngSize);
    randomNormalImage = decodeImage (PlinthVantaArtwork::random_off_2x_png, PlinthVantaArtwork::random_off_2x_pngSize);
    randomPressedImage = decodeImage (PlinthVantaArtwork::random_on_2x_png, PlinthVantaArtwork::random_on_2x_pngSize);
    bellNormalImage = decodeImage (PlinthVantaArtwork::bell_off_2x_png, PlinthVantaArtwork::bell_off_2x_pngSize);
    bellPressedImage = decodeImage (PlinthVantaArtwork::bell_on_2x_png, PlinthVantaArtwork::bell_on_2x_pngSize);
    moreNormalImage = decodeImage (PlinthVantaArtwork::more_off_2x_png, PlinthVantaArtwork::more_off_2x_pngSize);
    morePressedImage = decodeImage (PlinthVantaArtwork::more_on_2x_png, PlinthVantaArtwork::more_on_2x_pngSize);
    bypassNormalImage = decodeImage (PlinthVantaArtwork::bypass_off_2x_png, PlinthVantaArtwork::bypass_off_2x_pngSize);
    bypassToggledImage = decodeImage (PlinthVantaArtwork::bypass_on_2x_png, PlinthVantaArtwork::bypass_on_2x_pngSize);
}

std::unique_ptr<juce::Drawable> PlinthVantaPluginWindow::menuIcon (const char* svg, int size)
{
    auto icon = juce::Drawable::createFromImageData (svg, (size_t) size);

    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, menuIconColour);

    return icon;
}

//==============================================================================
// The gears: a knob without a parameter that turns with the display oscillator while the
// animation is on, under a frame whose area switches the click samples on and off.
void PlinthVantaPluginWindow::placeGears()
{
    gearsDisplay.setValueDisplayMode (3, nullptr);
    gearsDisplay.bindToParameter (nullptr, processor->imageStore->gearsImage, gearsFrames, 72, 78);
    addAndMakeVisible (gearsDisplay);
    gearsDisplay.placeLockIndicator();
    gearsDisplay.setInterceptsMouseClicks (false, false);

    gearsOverlay.setImage (gearsBoxImage, juce::RectanglePlacement::stretchToFit);
    gearsOverlay.setBounds (gearsDisplay.getX() - 8, gearsDisplay.getY() - 7, 351, 66);
    gearsOverlay.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (gearsOverlay);
}

void PlinthVantaPluginWindow::animateGears (bool shouldAnimate)
{
    if (shouldAnimate)
        startTimer (gearsTimer, gearsIntervalMs);
    else
        stopTimer (gearsTimer);
}

void PlinthVantaPluginWindow::advanceGears()
{
    gearsDisplay.setValue (processor->displayPhase.load() * 0.5 + 0.5, juce::dontSendNotification);

    if (! gearsDisplay.showNameWhenIdle)
        gearsDisplay.updateLabelText();
}

void PlinthVantaPluginWindow::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const auto area = gearsOverlay.getBounds();

    if (position.x >= area.getX() && position.x <= area.getRight()
        && position.y >= area.getY() && position.y <= area.getBottom())
        processor->clickSamplesEnabled.store (! processor->clickSamplesEnabled.load());

    for (auto* knob : knobList)
        if (knob->typeInBubble != nullptr)
            knob->typeInBubble->startTimer (100);
}

//==============================================================================
void PlinthVantaPluginWindow::resyncControls()
{
    for (auto* knob : knobList)
    {
        auto* parameter = knob->parameter;

        if (parameter == nullptr || knob->mouseIsDown)
            continue;

        knob->showParameterValue ((double) parameter->getValue());
    }

    for (auto* button : buttonList)
        if (auto* parameter = button->parameter)
            button->setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

void PlinthVantaPluginWindow::showLfoDisplayState (bool rebuildNow)
{
    lfoDisplay.setDisplayState (roundHalfToEven (processor->lfoWave->value.load()), processor->lfoPhase->getValue(), rebuildNow);
}

void PlinthVantaPluginWindow::timerCallback (int timerID)
{
    switch (timerID)
    {
        case resyncTimer:
            resyncControls();
            showLfoDisplayState (false);

            if (lfoSyncButton.getToggleState() != lastSyncState)
                applyLfoRateStep();

            updateBalanceLabelColours();
            notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
            break;

        case lockMarkTimer:
            markLockedControls();
            break;

        case gearsTimer:
            advanceGears();
            break;

        default:
            break;
    }
}

//==============================================================================
juce::AudioProcessorParameter* PlinthVantaPluginWindow::parameterOf (juce::Slider* slider)
{
    auto* knob = dynamic_cast<trellis::TrellisKnob*> (slider);
    return knob != nullptr ? knob->parameter : nullptr;
}

juce::AudioProcessorParameter* PlinthVantaPluginWindow::parameterOf (juce::Button* button)
{
    auto* trellisButton = dynamic_cast<trellis::TrellisButton*> (button);
    return trellisButton != nullptr ? trellisButton->parameter : nullptr;
}

void PlinthVantaPluginWindow::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
    {
        knobsInGesture.addIfNotAlreadyThere (slider);
        parameter->beginChangeGesture();
    }
}

void PlinthVantaPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    auto* parameter = parameterOf (slider);

    if (parameter == nullptr)
        return;

    const auto v = (float) slider->getValue();

    // a change that comes without a drag (a wheel step of a stepped knob, say) is still a
    // change a person made: the host sees it inside a gesture of its own
    if (knobsInGesture.contains (slider))
        parameter->setValueNotifyingHost (v);
    else
        trellis::setValueInGesture (*parameter, v);
}

void PlinthVantaPluginWindow::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
    {
        knobsInGesture.removeFirstMatchingValue (slider);
        parameter->endChangeGesture();
    }
}

void PlinthVantaPluginWindow::buttonClicked (juce::Button* button)
{
    auto* parameter = parameterOf (button);

    if (parameter == nullptr)
        return;

    trellis::setValueInGesture (*parameter, button->getToggleState() ? 1.0f : 0.0f);
}

void PlinthVantaPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &presetBox)
    {
        // a missing or rejected file changes no parameter; the controls show what is there
        const auto path = presetBox.getSelectedPath();

        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            processor->loadPresetFile (juce::File (path));

        resyncControls();
        return;
    }

    if (source != &lfoDisplay)
        return;

    trellis::setValueInGesture (*processor->lfoPhase, lfoDisplay.getPhase() / LFOBoxComponent::twoPi);

    const auto& range = processor->lfoWave->getNormalisableRange();
    trellis::setValueInGesture (*processor->lfoWave, range.convertTo0to1 (range.snapToLegalValue ((float) lfoDisplay.getShape())));
}

//==============================================================================
void PlinthVantaPluginWindow::markLockedControls()
{
    juce::StringArray locked;

    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        locked = processor->lockedParameters.names;
    }

    for (auto* knob : knobList)
        if (knob->parameter != nullptr && locked.contains (knob->parameter->getName (50)))
            knob->setLocked (true);

    for (auto* button : buttonList)
        if (button->parameter != nullptr && locked.contains (button->parameter->getName (50)))
            lockButton (*button, true);

    for (auto* parameter : displayParameters())
        if (locked.contains (parameter->getName (50)))
            lfoDisplay.setLocked (true);

    stopTimer (lockMarkTimer);
}

void PlinthVantaPluginWindow::setControlsLocked (bool shouldBeLocked)
{
    for (auto* knob : knobList)
        knob->setLocked (shouldBeLocked);

    for (auto* button : buttonList)
        lockButton (*button, shouldBeLocked);

    lfoDisplay.setLocked (shouldBeLocked);
}

std::array<juce::RangedAudioParameter*, 2> PlinthVantaPluginWindow::displayParameters() const
{
    return { processor->lfoWave, processor->lfoPhase };
}

void PlinthVantaPluginWindow::lockButton (trellis::TrellisButton& button, bool shouldBeLocked)
{
    // a button that cannot be locked (Bypass) counts as locked for good: presets and the
    // randomizer never change it
    if (button.lockable)
        button.setLocked (shouldBeLocked);
    else
        button.locked = true;
}

void PlinthVantaPluginWindow::actionListenerCallback (const juce::String& message)
{
    if (message == TRELLIS_PROTECTED_LITERAL ("LockParameterUpdate"))
    {
        storeLockedParameters();
    }
    else if (message == TRELLIS_PROTECTED_LITERAL ("LockParameterAll"))
    {
        setControlsLocked (true);
        storeLockedParameters();
    }
    else if (message == TRELLIS_PROTECTED_LITERAL ("unLockParameterAll"))
    {
        setControlsLocked (false);
        storeLockedParameters();
    }
}

void PlinthVantaPluginWindow::storeLockedParameters()
{
    juce::StringArray names;

    for (auto* knob : knobList)
        if (knob->parameter != nullptr && knob->locked)
            names.add (knob->parameter->getName (50));

    for (auto* button : buttonList)
        if (button->parameter != nullptr && button->locked)
            names.add (button->parameter->getName (50));

    // the display edits both: presets leave the shape and the phase it shows
    if (lfoDisplay.isLocked())
        for (auto* parameter : displayParameters())
            names.add (parameter->getName (50));

    const auto joined = names.joinIntoString ("|");

    const juce::ScopedLock lock (processor->getCallbackLock());
    processor->lockedParameters.names = names;
    processor->lockedParameters.text = joined;
}

//==============================================================================
void PlinthVantaPluginWindow::refreshImages()
{
    loadingOverlay.setVisible (true);
    loadingOverlay.startTimer (overlayDotsMs);

    // The store calls back on its own thread. Waiting there for the message-manager lock
    // could wait for a message thread that is itself waiting for the store's thread (the
    // last processor going away), and the window may be gone by then: the rebuild is
    // posted to the message thread instead, and runs only if the window still exists.
    juce::Component::SafePointer<PlinthVantaPluginWindow> safeThis (this);

    processor->imageStore->applyBrightnessContrast (processor->editorPreferences.brightness, processor->editorPreferences.contrast, [safeThis]
    {
        juce::MessageManager::callAsync ([safeThis]
        {
            if (auto* window = safeThis.getComponent())
                window->completeImageRefresh();
        });
    });
}

void PlinthVantaPluginWindow::completeImageRefresh()
{
    buildTopBar();
    buildPanel();
    loadingOverlay.stopTimer();
    loadingOverlay.setVisible (false);
}

void PlinthVantaPluginWindow::setGpuRendering (bool shouldRenderWithGpu)
{
    if (shouldRenderWithGpu == isGpuRendering())
        return;

    if (shouldRenderWithGpu)
        openGLContext.attachTo (*getTopLevelComponent());
    else
        openGLContext.detach();
}
