#include "plugin/editor/PlinthVantaPluginWindow.h"

#include "plugin/PlinthVantaParameterTexts.h"
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "trellis/audio/MakerSettingsKeys.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/gui/SharedData.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <PlinthVantaArtwork.h>

#include <cmath>

namespace
{
constexpr int windowWidth = PlinthVantaEditor::logicalWidth;
constexpr int windowHeight = PlinthVantaEditor::logicalHeight;

const juce::Colour captionColour (0xffd2d2d2);

// the synced "LFO Rate" knob's step: one stop for each of the 19 tempo divisions
constexpr double divisionStep = 1.0 / (double) (PlinthVantaParameterTexts::numDivisions - 1);
const juce::Colour balanceTintColour (0xffdd7e4d);

juce::Image decodeImage (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

int roundHalfToEven (float value)
{
    return (int) std::nearbyint (value);
}

/** The framework's colour interpolation of the caption colour towards the tint. */
juce::Colour tintFor (float amount)
{
    return captionColour.interpolatedWith (balanceTintColour, amount);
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
    background.setBufferedToImage (true);
    gearsOverlay.setBufferedToImage (true);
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

    if (processor->animation.load())
        startTimer (gearsTimer, gearsIntervalMs);
    else
        stopTimer (gearsTimer);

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

    loadTopBarImages();
}

//==============================================================================
void PlinthVantaPluginWindow::placeKnob (trellis::TrellisKnob& knob, juce::RangedAudioParameter* parameter,
                                         const juce::Image& strip, int x, int y)
{
    knob.bindToParameter (parameter, strip, knobFrames, x, y);
    addAndMakeVisible (knob);
    knobList.add (&knob);
}

void PlinthVantaPluginWindow::placeButton (trellis::TrellisButton& button, juce::RangedAudioParameter* parameter,
                                           const juce::Image& normal, const juce::Image& toggled, int x, int y)
{
    button.attachParameter (parameter, normal, toggled, x, y);
    addAndMakeVisible (button);
    buttonList.add (&button);
}

void PlinthVantaPluginWindow::buildPanel()
{
    auto& store = *processor->imageStore;

    // 1-2. The gears: a display-only knob under its frame, which is the click-sample switch.
    gearsDisplay.setValueDisplayMode (3, nullptr);
    gearsDisplay.bindToParameter (nullptr, store.gearsImage, gearsFrames, 72, 78);
    addAndMakeVisible (gearsDisplay);
    gearsDisplay.placeLockIndicator();
    gearsDisplay.setInterceptsMouseClicks (false, false);

    gearsOverlay.setImage (gearsBoxImage, juce::RectanglePlacement::stretchToFit);
    gearsOverlay.setBounds (gearsDisplay.getX() - 8, gearsDisplay.getY() - 7, 351, 66);
    gearsOverlay.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (gearsOverlay);

    // 3. Parameter controls and decorations, in stacking order.
    placeKnob (lfoRateKnob, processor->lfoRate, store.mainKnobImage, 46, 155);
    placeKnob (balanceKnob, processor->balance, store.bipolarKnobImage, 300, lfoRateKnob.getY());
    placeButton (lfoSyncButton, processor->lfoSync, lfoSyncNormalImage, lfoSyncToggledImage,
                 lfoRateKnob.getX() - 9, lfoRateKnob.getY() - 13);

    lastSyncState = lfoSyncButton.getToggleState();
    applyLfoRateStep();

    linkA.setBounds (lfoSyncButton.getX() + 11, lfoSyncButton.getY() + 24, 14, 16);
    addAndMakeVisible (linkA);

    displayBackground.setImage (displayBackgroundImage, juce::RectanglePlacement::stretchToFit);
    displayBackground.setBounds (193, 145, displayBackgroundImage.getWidth() / 2, displayBackgroundImage.getHeight() / 2);
    displayBackground.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (displayBackground);

    lfoDisplay.setBounds (displayBackground.getX() + 4, displayBackground.getY() + 3,
                          displayBackground.getWidth() - 8, displayBackground.getHeight() - 9);
    addAndMakeVisible (lfoDisplay);
    lfoDisplay.addChangeListener (this);
    lfoDisplay.addActionListener (this); // its lock, like a knob's
    lfoDisplay.setColour (LFOBoxComponent::boxFillColour, juce::Colour (0x00000000));
    lfoDisplay.setColour (LFOBoxComponent::boxOutlineColour, juce::Colour (0x00000000));
    lfoDisplay.setColour (LFOBoxComponent::waveFillColour, juce::Colour (0xa6dd7e4d));
    lfoDisplay.setColour (LFOBoxComponent::waveLineColour, juce::Colour (0xffd18864));
    lfoDisplay.setDisplayLookAndFeel (processor->lookAndFeel.get());
    lfoDisplay.setDisplayState (roundHalfToEven (processor->lfoWave->value.load()), processor->lfoPhase->getValue(), true);
    lfoDisplay.phaseParameter = processor->lfoPhase;

    placeKnob (mixKnob, processor->mix, store.speedKnobImage, lfoDisplay.getX() + 18, lfoDisplay.getY() + 97);

    knobFrame.setBounds (40, 320, 253, 112);
    addAndMakeVisible (knobFrame);

    placeKnob (tremoloKnob, processor->tremolo, store.smallKnobImage, 55, 331);
    placeKnob (vibratoKnob, processor->vibrato, store.smallKnobImage, tremoloKnob.getX() + 78, tremoloKnob.getY());
    placeKnob (pannerKnob, processor->panner, store.smallKnobImage, vibratoKnob.getX() + 78, tremoloKnob.getY());
    placeKnob (vantaSpeedKnob, processor->vantaSpeed, store.speedKnobImage, 300, 338);
    placeButton (vantaButton, processor->vanta, store.startStopOffImage, store.startStopOnImage, windowWidth - 125, 328);

    linkB.setBounds (vantaSpeedKnob.getX() + 22, vantaSpeedKnob.getY() + 67, 43, 12);
    addAndMakeVisible (linkB);

    // 4. Every knob: value bubble above it, lock mark, shadow behind it.
    shadows.clear();

    for (auto* knob : knobList)
    {
        knob->setValueDisplayMode (2, this);
        knob->addListener (this);  // both lists ignore a second registration
        knob->addActionListener (this);
        knob->bubbleDistance = 10;
        knob->bubbleArrow = -1;
        knob->popupPlacement = 2;  // below
        knob->bubbleAlpha = 0.94f;
        knob->imageScale = 2;
        knob->setKnobBounds (knob->getX(), knob->getY(), (int) knob->imageXOffset, (int) knob->labelX, (int) knob->labelGap);
        knob->placeLockIndicator();

        const auto isLarge = knob == &lfoRateKnob || knob == &balanceKnob;
        const auto isSmall = knob == &tremoloKnob || knob == &vibratoKnob || knob == &pannerKnob;

        knob->typeInWidth = isSmall ? 50 : 70;
        knob->bubbleXOffset = 0.0f;
        knob->bubbleYOffset = (float) -(knob->getHeight() + 36);

        auto* shadow = shadows.add (std::make_unique<juce::ImageComponent>());
        shadow->setImage (isLarge ? largeShadowImage : (isSmall ? smallShadowImage : speedShadowImage),
                          juce::RectanglePlacement::stretchToFit);
        shadow->setInterceptsMouseClicks (false, false);
        shadow->setBufferedToImage (true);
        shadow->setBounds (knob->getBounds());
        addAndMakeVisible (*shadow);
        shadow->toBehind (knob);
    }

    // 5. Every parameter button.
    for (auto* button : buttonList)
    {
        button->addListeners (this, this);
        button->setImageScale (2);
    }

    // 6. The left-handed mouse.
    for (auto* knob : knobList)
        knob->leftHanded = processor->editorPreferences.leftHandedMouse;

    for (auto* button : buttonList)
        button->leftHanded = processor->editorPreferences.leftHandedMouse;

    // 7. A restored state's lock marks, once the host has had its say.
    startTimer (lockMarkTimer, lockMarkDelayMs);

    // 8. Captions.
    clickableCaptions.clear();
    captions.clear();
    directCaption = nullptr;
    sidechainCaption = nullptr;

    const auto under = [] (const juce::Component& c, int dx, int gap, int extraWidth)
    {
        return juce::Rectangle<int> (c.getX() + dx, c.getBottom() + gap, c.getWidth() + extraWidth, 12);
    };

    addCaption ("RATE", under (lfoRateKnob, -10, 5, 20), false);
    addCaption ("BALANCE", under (balanceKnob, -10, 5, 20), false);
    directCaption = addCaption ("DIRECT", { balanceKnob.getX() - 20, balanceKnob.getBottom() - 9, 80, 12 }, true);
    sidechainCaption = addCaption ("SIDECHAIN", { balanceKnob.getRight() - 60, balanceKnob.getBottom() - 9, 80, 12 }, true);
    addCaption ("WAVE", { lfoDisplay.getX(), lfoDisplay.getBottom() + 10, lfoDisplay.getWidth(), 12 }, false);
    addCaption ("SPEED", under (vantaSpeedKnob, -9, 6, 20), false);
    addCaption ("MIX", under (mixKnob, -9, 6, 20), false);
    addCaption ("TREMOLO", under (tremoloKnob, -10, 7, 20), false);
    addCaption ("VIBRATO", under (vibratoKnob, -10, 7, 20), false);
    addCaption ("PANNER", under (pannerKnob, -10, 7, 20), false);
    addCaption ("VANTA", under (vantaButton, -20, 5, 40), false);

    directCaption->onClick = [this] { setBalanceFromCaption (0.0f); };
    sidechainCaption->onClick = [this] { setBalanceFromCaption (1.0f); };

    const auto regular = trellis::TrellisLookAndFeel::getRegularTypeface();

    const auto style = [&regular, this] (TrellisLabel& caption, float height, float horizontalScale)
    {
        addAndMakeVisible (caption);
        caption.setJustificationType (juce::Justification::centred);
        caption.setFont (juce::Font (regular).withHeight (height).withHorizontalScale (horizontalScale));
        caption.setColour (juce::Label::textColourId, captionColour);
    };

    for (auto* caption : clickableCaptions)
        style (*caption, 11.5f, 0.97f);

    for (auto* caption : captions)
    {
        style (*caption, 13.5f, 0.95f);
        caption->setInterceptsMouseClicks (false, false);
    }

    // 9. Tint the new captions for the current Balance.
    lastBalanceValue = -1.0f;
    updateBalanceLabelColours();
}

TrellisLabel* PlinthVantaPluginWindow::addCaption (const juce::String& text, juce::Rectangle<int> bounds, bool clickable)
{
    auto caption = std::make_unique<TrellisLabel> (juce::String(), text);
    caption->setBounds (bounds);
    return (clickable ? clickableCaptions : captions).add (std::move (caption));
}

void PlinthVantaPluginWindow::setBalanceFromCaption (float value)
{
    auto* parameter = processor->balance;
    parameter->beginChangeGesture();
    parameter->setValue (value);
    parameter->sendValueChangedMessageToListeners (value);
    parameter->endChangeGesture();
}

void PlinthVantaPluginWindow::updateBalanceLabelColours()
{
    const auto v = processor->balance->getValue();

    if (v == lastBalanceValue)
        return;

    lastBalanceValue = v;

    if (directCaption == nullptr || sidechainCaption == nullptr)
        return;

    const auto sidechainAmount = v > 0.5f ? (v - 0.5f) * 2.0f : 0.0f;
    const auto directAmount = v < 0.5f ? 1.0f - 2.0f * v : 0.0f;

    directCaption->setColour (juce::Label::textColourId, tintFor (directAmount));
    sidechainCaption->setColour (juce::Label::textColourId, tintFor (sidechainAmount));
}

void PlinthVantaPluginWindow::applyLfoRateStep()
{
    lastSyncState = lfoSyncButton.getToggleState();

    if (lastSyncState)
    {
        // One stop per tempo division. A value between two stops (from a host, a preset,
        // automation or the free rate) plays the division below it, not the nearest one:
        // the knob shows that one, as the parameter's text does.
        lfoRateKnob.positionOfParameterValue = [] (double value)
        {
            const auto index = PlinthVantaParameterTexts::divisionIndex ((float) value);
            return index < 0 ? value : (double) index * divisionStep;
        };

        lfoRateKnob.setRangeAndInterval (0.0, 1.0, divisionStep);
    }
    else
    {
        lfoRateKnob.positionOfParameterValue = nullptr;
        lfoRateKnob.setRangeAndInterval (0.0, 1.0, 1.0 / processor->lfoRate->getNumSteps());
    }

    // the new steps moved the knob to the nearest one
    if (! lfoRateKnob.mouseIsDown)
        lfoRateKnob.showParameterValue ((double) processor->lfoRate->getValue());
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

void PlinthVantaPluginWindow::timerCallback (int timerID)
{
    switch (timerID)
    {
        case resyncTimer:
            resyncControls();
            lfoDisplay.setDisplayState (roundHalfToEven (processor->lfoWave->value.load()), processor->lfoPhase->getValue(), false);

            if (lfoSyncButton.getToggleState() != lastSyncState)
                applyLfoRateStep();

            updateBalanceLabelColours();
            notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
            break;

        case lockMarkTimer:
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
            break;
        }

        case gearsTimer:
            gearsDisplay.setValue (processor->displayPhase.load() * 0.5 + 0.5, juce::dontSendNotification);

            if (! gearsDisplay.showNameWhenIdle)
                gearsDisplay.updateLabelText();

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

    // a change that comes without a drag (a wheel step of a stepped knob, say) is still a
    // change a person made: the host sees it inside a gesture of its own
    const auto needsGesture = ! knobsInGesture.contains (slider);

    if (needsGesture)
        parameter->beginChangeGesture();

    const auto v = (float) slider->getValue();
    parameter->setValue (v);
    parameter->sendValueChangedMessageToListeners (v);

    if (needsGesture)
        parameter->endChangeGesture();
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

    parameter->beginChangeGesture();
    const auto v = button->getToggleState() ? 1.0f : 0.0f;
    parameter->setValue (v);
    parameter->sendValueChangedMessageToListeners (v);
    parameter->endChangeGesture();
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

    auto* phase = processor->lfoPhase;
    phase->beginChangeGesture();
    const auto phaseValue = lfoDisplay.getPhase() / LFOBoxComponent::twoPi;
    phase->setValue (phaseValue);
    phase->sendValueChangedMessageToListeners (phaseValue);
    phase->endChangeGesture();

    auto* wave = processor->lfoWave;
    const auto& range = wave->getNormalisableRange();
    wave->beginChangeGesture();
    const auto waveValue = range.convertTo0to1 (range.snapToLegalValue ((float) lfoDisplay.getShape()));
    wave->setValue (waveValue);
    wave->sendValueChangedMessageToListeners (waveValue);
    wave->endChangeGesture();
}

//==============================================================================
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
