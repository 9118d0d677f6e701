// The window's control panel, below the top bar: the seven knobs with their shadows and
// captions, the LFO Sync and Vanta buttons, the oscillator display on its background, the
// knob frame and its connector lines, and the DIRECT and SIDECHAIN captions that set
// "Balance" to its ends and are tinted by it. The gears above them are the window's own.

#include "plugin/editor/PlinthVantaPluginWindow.h"

#include "plugin/PlinthVantaParameterTexts.h"
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "trellis/gui/ParameterGesture.h"
#include "trellis/gui/SharedData.h"
#include "trellis/gui/TrellisLookAndFeel.h"

namespace
{
constexpr int windowWidth = PlinthVantaEditor::logicalWidth;

const juce::Colour captionColour (0xffd2d2d2);
const juce::Colour balanceTintColour (0xffdd7e4d);

// the synced "LFO Rate" knob's step: one stop for each of the 19 tempo divisions
constexpr double divisionStep = 1.0 / (double) (PlinthVantaParameterTexts::numDivisions - 1);

/** The framework's colour interpolation of the caption colour towards the tint. */
juce::Colour tintFor (float amount)
{
    return captionColour.interpolatedWith (balanceTintColour, amount);
}
} // namespace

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
    placeGears();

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
    showLfoDisplayState (true);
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
    trellis::setValueInGesture (*processor->balance, value);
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
