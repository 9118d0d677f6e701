/*
 * Draws a rotary knob from a vertical film strip and shows its value in a label or a bubble, with
 * a context menu for typing a value and locking. showParameterValue moves the slider silently from
 * the parameter; drags, wheel steps and label edits leave as slider notifications, while the
 * type-in field writes the parameter itself. The display mode chooses which label or bubble the
 * mouse handlers feed, and timers take the bubbles away again. bindToParameter reads that mode for
 * its editing rights and layout, so the mode has to be set before binding for those to match.
 */
#include "trellis/gui/TrellisKnob.h"

#include "trellis/gui/ComponentFades.h"
#include "trellis/gui/MouseModifiers.h"
#include "trellis/gui/ParameterGesture.h"
#include "trellis/gui/ParameterLock.h"
#include "trellis/gui/ProductArtwork.h"

#include <cmath>

namespace trellis
{

namespace
{
constexpr int labelTimerId = 0;

// Colours are looked up on the knob, not on the bubble, so both bubbles that use this follow the
// knob's own colour settings.
void paintBubbleBody (juce::Graphics& g, juce::Component& bubble, const juce::Component& owner)
{
    // The inset of one pixel keeps the outline, which is centred on the rectangle's edge, inside
    // the component's clip region.
    const auto area = bubble.getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (area, 7.0f);
    g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (area, 7.0f, 1.0f);
}

// Halves move outwards, so 40.5 becomes 41 and -40.5 becomes -41; a plain cast would drop the
// fraction.
int roundHalfAwayFromZero (float value)
{
    return (int) std::round (value);
}
} // namespace

//==============================================================================
TrellisKnob::TrellisKnob (const juce::String& name)
    : juce::Slider (name),
      lockIcon (juce::ImageCache::getFromMemory (productArtwork().lockMark.data, productArtwork().lockMark.size)),
      labelFont ("TrellisKnob", "Regular", 14.0f)
{
    lockIndicator.setVisible (false);
    lockIndicator.setImage (lockIcon, juce::RectanglePlacement::centred);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

// The bubbles hold a reference to this knob and read it in their handlers, so they are destroyed
// here while all of the knob's members still exist.
TrellisKnob::~TrellisKnob()
{
    stopTimer (labelTimerId);
    nameLabel.setLookAndFeel (nullptr);
    fadingBubble.reset();
    popupBubble.reset();
    typeInBubble.reset();
}

juce::ModifierKeys TrellisKnob::getRealtimeModifiers() const
{
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

// The mouse handlers that depend on a button or key take it from here rather than from the event,
// so the left-handed swap applies to press, drag and release alike.
juce::ModifierKeys TrellisKnob::readModifiers() const
{
    const auto modifiers = getRealtimeModifiers();
    return leftHanded ? swapMouseButtonsForLeftHand (modifiers) : modifiers;
}

juce::String TrellisKnob::currentValueText()
{
    return getTextFromValue (getValue());
}

//==============================================================================
void TrellisKnob::bindToParameter (juce::RangedAudioParameter* parameterToUse, const juce::Image& strip,
                                   int numFrames, int x, int y)
{
    // Only the pointer is kept, so the parameter must outlive the knob or be replaced through
    // attachParameter.
    parameter = parameterToUse;

    if (parameter != nullptr)
    {
        parameterName = parameter->getName (50);
        restoreNameLabel();
    }

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    if (parameter != nullptr)
    {
        // A discrete parameter's values are k / (steps - 1); stepping the knob by 1 / steps
        // would put positions between them.
        const auto steps = parameter->getNumSteps();
        // A parameter with 5 steps gets 1 / 4 = 0.25, giving the positions 0, 0.25, 0.5, 0.75 and
        // 1. The jmax keeps a step count of 0 from dividing by zero.
        const auto interval = parameter->isDiscrete() && steps > 1 ? 1.0 / (double) (steps - 1)
                                                                   : 1.0 / (double) juce::jmax (steps, 1);
        setRange (0.0, 1.0, interval);
        // getCurrentFrame divides by this cached length, so it has to be refreshed after each
        // setRange.
        rangeLength = getMaximum() - getMinimum();
        // Sets the position without notifying, so binding a knob does not write the parameter
        // back.
        showParameterValue (parameter->getValue());
        updateLabelTextUnlessIdleName();

        setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);

        // Mode 3 is display only and gets no editing, lock or menu. The other modes are given all
        // three here, so mode 4's refusal of editing lasts only if setValueDisplayMode runs after
        // binding.
        if (displayMode != 3)
        {
            valueEditable = true;
            lockable = true;
            hasMenu = true;
        }

        setTitle (parameterName);
    }
    else
    {
        // Without a parameter the knob still turns, starting at its centre, and its value text
        // reads "na".
        setRange (0.0, 1.0, 0.001);
        rangeLength = getMaximum() - getMinimum();
        setValue (0.5, juce::dontSendNotification);
        setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    }

    // The strip comes before the bounds because setKnobBounds computes them from the frame size
    // found here.
    setFilmStrip (strip, numFrames);

    labelGap = displayMode == 0 ? 10.0f : 0.0f;
    setKnobBounds (x, y, 0, 0, (int) labelGap);
}

void TrellisKnob::setFilmStrip (const juce::Image& strip, int numFrames)
{
    filmStrip = strip;
    frameCount = numFrames;
    lastFrame = numFrames - 1;
    // Frames are stacked top to bottom. A strip 6400 pixels high with 64 frames gives 100 per
    // frame; rows left over by the integer division are not drawn. With no frames the height is 0
    // and hasFrames turns painting off.
    frameHeight = numFrames > 0 ? strip.getHeight() / numFrames : 0;
    frameWidth = strip.getWidth();

    if (displayMode == 0)
        setUpNameLabel();
    else
        nameLabel.setVisible (false);

    repaint();
}

// Sizes arrive in image pixels and are divided by imageScale, while x and y are already component
// pixels. Modes without a label take just the scaled frame; mode 0 adds room for the label
// underneath.
void TrellisKnob::setKnobBounds (int x, int y, int extraWidth, int newLabelX, int newLabelGap)
{
    const auto scale = juce::jmax (imageScale, 1);

    if (displayMode != 0)
    {
        setBounds (x, y, roundHalfAwayFromZero ((float) frameWidth / (float) scale),
                   roundHalfAwayFromZero ((float) frameHeight / (float) scale));
        return;
    }

    labelX = (float) newLabelX;
    labelGap = (float) newLabelGap;
    imageXOffset = (float) extraWidth * 0.5f;
    // A 100 by 100 frame at scale 2 with a gap of 10 gives a width of 50 and a height of 110 / 2 +
    // 16 = 71. The label then starts at 106 / 2 = 53 and ends at 69, inside the knob.
    setBounds (x, y, (extraWidth + frameWidth) / scale, (int) (((float) newLabelGap + (float) frameHeight) / (float) scale + 16.0f));
    nameLabel.setBounds (newLabelX, (frameHeight + 6) / scale, getWidth(), 16);
}

// Runs again for each new strip and each switch to mode 0, so the listeners are removed before
// they are added to keep one registration of each.
void TrellisKnob::setUpNameLabel()
{
    addAndMakeVisible (nameLabel);
    nameLabel.setFont (labelFont);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setText (parameterName, juce::dontSendNotification);
    // Editing opens on a double click only, so a single click on the label does not start it.
    nameLabel.setEditable (false, true, false);
    nameLabel.removeListener (this);
    nameLabel.addListener (this);
    nameLabel.removeMouseListener (this);
    // The label's mouse events also reach this knob, which is why mouseDoubleClick has to check
    // where its event came from.
    nameLabel.addMouseListener (this, false);
}

// Mode 0 uses the name label, 1 the popup bubble, 2 the fading bubble, 3 is a disabled display and
// 4 shows no value and takes no typed one. An unknown mode is stored but changes nothing else
// here.
void TrellisKnob::setValueDisplayMode (int mode, juce::Component* parentForBubbles)
{
    displayMode = mode;

    switch (mode)
    {
        case 0:
            setUpNameLabel();
            nameLabel.setBounds ((int) labelX, frameHeight + (int) labelGap, getWidth(), 16);
            break;

        case 1:
        case 2:
            nameLabel.setVisible (false);
            // Bubbles are added to this parent only when first created, so a later change of
            // parent does not move one that already exists.
            bubbleParent = parentForBubbles;
            bubbleDistance = 10;
            bubbleArrow = mode == 1 ? 15 : -1;
            break;

        case 3:
            nameLabel.setVisible (false);
            bubbleParent = nullptr;
            setEnabled (false);
            break;

        case 4:
            bubbleParent = nullptr;
            valueEditable = false;
            break;

        default:
            break;
    }
}

void TrellisKnob::placeLockIndicator()
{
    imageScale = 2;
    // The bounds depend on imageScale, so they are computed again after it changes and before the
    // indicator is placed against them.
    setKnobBounds (getX(), getY(), (int) imageXOffset, (int) labelX, (int) labelGap);

    // The qualifier is needed because this member has the same name as the free function and would
    // hide it.
    trellis::placeLockIndicator (*this, lockIndicator, lockIcon);
    lockIndicator.setAlwaysOnTop (true);
}

// A knob that is not lockable ignores the request and leaves its locked state as it was.
void TrellisKnob::setLocked (bool shouldBeLocked)
{
    if (! lockable)
    {
        lockIndicator.setVisible (false);
        return;
    }

    locked = shouldBeLocked;
    lockIndicator.setVisible (shouldBeLocked);
    // Has the last word on the indicator: it combines the lock with the knob's own visibility, so
    // locking a hidden knob does not show a stray icon.
    visibilityChanged();
}

void TrellisKnob::updateLabelText()
{
    nameLabel.setText (currentValueText(), juce::dontSendNotification);
}

// The optional mapping turns a parameter value into a slider position; without it the value is the
// position. An unchanged position returns early and leaves the label alone.
void TrellisKnob::showParameterValue (double parameterValue)
{
    const auto position = positionOfParameterValue != nullptr ? positionOfParameterValue (parameterValue) : parameterValue;
    const auto current = getValue();

    if (current != position || std::isnan (current) || std::isnan (position))
    {
        setValue (position, juce::dontSendNotification);
        updateLabelTextUnlessIdleName();
    }
}

// With showNameWhenIdle the label rests on the name, so a value arriving from the parameter must
// not replace it; hovering and dragging show the value instead.
void TrellisKnob::updateLabelTextUnlessIdleName()
{
    if (! showNameWhenIdle)
        updateLabelText();
}

// The name returns only when the mouse is off both knob and label and no text is being edited,
// otherwise it would overwrite what the user is reading or typing.
void TrellisKnob::restoreNameLabel()
{
    if (showNameWhenIdle && ! isMouseOverOrDragging() && ! nameLabel.isMouseOver() && ! nameLabel.isBeingEdited())
        nameLabel.setText (parameterName, juce::dontSendNotification);
}

// Changes the pointer and the name only; range, position and film strip stay as they were, unlike
// in bindToParameter.
void TrellisKnob::attachParameter (juce::RangedAudioParameter* parameterToUse)
{
    parameter = parameterToUse;
    parameterName = parameter != nullptr ? parameter->getName (50) : juce::String();
    restoreNameLabel();
}

void TrellisKnob::setRangeAndInterval (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
    rangeLength = getMaximum() - getMinimum();
}

juce::String TrellisKnob::getTextFromValue (double value)
{
    // The text is limited to 4 characters, which keeps it short enough for the label and the
    // bubbles.
    return parameter != nullptr ? parameter->getText ((float) value, 4) : juce::String ("na");
}

int TrellisKnob::getCurrentFrame() const
{
    if (rangeLength <= 0.0 || lastFrame <= 0)
        return 0;

    // The fraction is cut off, not rounded: with 128 frames, 0.5 gives 63.5 and so frame 63, and
    // frame 127 appears only at the maximum. The limit below keeps the index inside the strip.
    const auto frame = (int) ((getValue() - getMinimum()) / rangeLength * (double) lastFrame);
    return juce::jlimit (0, lastFrame, frame);
}

//==============================================================================
bool TrellisKnob::hasFrames() const noexcept
{
    return filmStrip.isValid() && frameWidth > 0 && frameHeight > 0;
}

juce::Rectangle<int> TrellisKnob::getFrameArea() const noexcept
{
    const auto scale = juce::jmax (imageScale, 1);
    return { (int) imageXOffset, 0, frameWidth / scale, frameHeight / scale };
}

juce::Image TrellisKnob::getFrameImage (int frame) const
{
    return filmStrip.getClippedImage ({ 0, frame * frameHeight, frameWidth, frameHeight });
}

juce::AffineTransform TrellisKnob::getFrameTransform() const noexcept
{
    const auto area = getFrameArea();
    // The factors come from the whole-pixel area, not from 1 / scale, so the image fills it
    // exactly: a frame 101 wide at scale 2 has an area of 50 and is scaled by 50 / 101.
    return juce::AffineTransform::scale ((float) area.getWidth() / (float) frameWidth, (float) area.getHeight() / (float) frameHeight)
        .translated ((float) area.getX(), 0.0f);
}

void TrellisKnob::paint (juce::Graphics& g)
{
    // Skips the image when only the label's strip below it needs repainting.
    if (! hasFrames() || ! g.clipRegionIntersects (getFrameArea()))
        return;

    g.drawImageTransformed (getFrameImage (getCurrentFrame()), getFrameTransform());
}

//==============================================================================
void TrellisKnob::showPopupBubble()
{
    // Tested on each call because the popup bubble deletes itself when its timer fires and has to
    // be built again.
    if (popupBubble == nullptr)
    {
        popupBubble = std::make_unique<PopupDisplayComponent> (*this, bubbleAlpha);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*popupBubble);
    }

    popupBubble->setVisible (true);
    popupBubble->updateText (currentValueText());
}

// This bubble is kept once made. Its text is set before the alpha is compared, since setText
// finishes a running animation and so settles the alpha.
void TrellisKnob::showFadingBubble()
{
    if (fadingBubble == nullptr)
    {
        fadingBubble = std::make_unique<TrellisBubbleKnob> (*this, bubbleAlpha);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*fadingBubble);

        fadingBubble->setText (currentValueText());
        fadingBubble->fadeIn();
        return;
    }

    fadingBubble->setText (currentValueText());

    if (bubbleAlpha > fadingBubble->getAlpha())
        fadingBubble->fadeIn();
}

void TrellisKnob::ensureTypeInBubble()
{
    if (typeInBubble == nullptr)
    {
        typeInBubble = std::make_unique<TrellisBubbleEditValueKnob> (*this, bubbleAlpha);

        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*typeInBubble);
    }
}

void TrellisKnob::openTypeInBubble()
{
    ensureTypeInBubble();

    // Placed before it fades in: the fade keeps the bounds that the field has when it starts,
    // and would take a new field back to its empty bounds.
    typeInBubble->showBelowKnob (currentValueText());

    // Equality counts, so a field already at its full alpha also goes through fadeIn, which stops
    // a hide timer that would otherwise close it while the user types.
    if (bubbleAlpha >= typeInBubble->getAlpha())
        typeInBubble->fadeIn();

    typeInBubble->getEditor().selectAll();
    typeInBubble->getEditor().grabKeyboardFocus();
}

//==============================================================================
void TrellisKnob::mouseEnter (const juce::MouseEvent& e)
{
    // The timer repeats: while the mouse stays it refreshes the value every 200 ms, and mouseExit
    // restarts it at 450 ms so the value lingers before the name returns.
    if (displayMode == 0)
        startTimer (labelTimerId, 200);

    sendActionMessage ("TrellisKnobName");
    juce::Slider::mouseEnter (e);
}

void TrellisKnob::mouseExit (const juce::MouseEvent& e)
{
    if (displayMode == 1 && popupBubble != nullptr)
        popupBubble->startTimer (500);
    else if (displayMode == 2 && fadingBubble != nullptr)
        fadingBubble->startTimer (500);
    else if (displayMode == 0 && ! nameLabel.isBeingEdited())
        startTimer (labelTimerId, 450);

    juce::Slider::mouseExit (e);
}

// The order of the tests sets the priority: Alt resets to the default, then Shift opens the
// type-in field, then any press without the right button starts a drag. What remains opens the
// menu. The first two return without starting a slider drag.
void TrellisKnob::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    const auto modifiers = readModifiers();

    if (modifiers.isAltDown())
    {
        if (isEnabled())
            juce::Slider::mouseDoubleClick (e);

        return;
    }

    if (valueEditable && modifiers.isShiftDown())
    {
        openTypeInBubble();
        return;
    }

    if (! modifiers.isRightButtonDown())
    {
        // Starting a drag puts away a type-in field left open from before; in mode 2 the 250 ms
        // below replaces this delay.
        if (valueEditable && typeInBubble != nullptr)
            typeInBubble->startTimer (150);

        if (displayMode == 1)
        {
            showPopupBubble();
        }
        else if (displayMode == 2)
        {
            if (valueEditable && typeInBubble != nullptr)
                typeInBubble->startTimer (250);

            showFadingBubble();
        }

        juce::Slider::mouseDown (withModifiers (e, modifiers));
        return;
    }

    if (valueEditable || lockable || hasMenu)
        showContextMenu();
}

void TrellisKnob::mouseDrag (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    const auto modifiers = readModifiers();

    // The slider moves first, so the bubble or label updated below shows the new value.
    if (isEnabled())
        juce::Slider::mouseDrag (withModifiers (e, modifiers));

    if (displayMode == 1)
    {
        // The bubble may have been deleted by its timer during a pause in the drag, in which case
        // it is created anew.
        if (popupBubble != nullptr)
        {
            popupBubble->setVisible (true);
            popupBubble->updateText (currentValueText());
            popupBubble->repaint();
        }
        else
        {
            showPopupBubble();
        }
    }
    else if (displayMode == 2 && ! modifiers.isShiftDown())
    {
        if (valueEditable && typeInBubble != nullptr)
            typeInBubble->startTimer (150);

        showFadingBubble();
    }
    else if (displayMode == 0)
    {
        updateLabelText();
    }

    if (valueEditable && typeInBubble != nullptr)
        typeInBubble->fadeOut();
}

void TrellisKnob::mouseUp (const juce::MouseEvent& e)
{
    mouseIsDown = false;

    if (displayMode == 1 && popupBubble != nullptr)
        popupBubble->startTimer (500);
    else if (displayMode == 2 && fadingBubble != nullptr)
        fadingBubble->startTimer (500);

    juce::Slider::mouseUp (withModifiers (e, readModifiers()));
}

void TrellisKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double clicks on the name label arrive here too and open its editor; without this test they
    // would also reset the value.
    if (e.eventComponent == this && isEnabled())
        juce::Slider::mouseDoubleClick (e);

    if (displayMode == 2 && fadingBubble != nullptr)
    {
        fadingBubble->setText (currentValueText());

        if (bubbleAlpha > fadingBubble->getAlpha())
            fadingBubble->fadeIn();

        fadingBubble->startTimer (600);
    }
}

void TrellisKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (displayMode == 0)
        updateLabelText();

    const auto steps = parameter != nullptr ? parameter->getNumSteps() : 0;

    if (parameter != nullptr && parameter->isDiscrete() && steps > 1)
    {
        // Stepped parameters wrap around at the ends, one step per notch. The change is a
        // complete gesture of its own, so the window writes it inside begin and end.
        const auto step = 1.0 / (double) (steps - 1);
        auto direction = wheel.deltaY > 0.0f ? 1.0 : -1.0;

        if (wheel.isReversed)
            direction = -direction;

        // Rounding puts the result back on a step: with 5 steps, 0.3 turned up gives 0.55 / 0.25 =
        // 2.2, so 2 steps, or 0.5. From 1.0 the next step is 1.25, above the maximum, so it wraps
        // to 0.
        auto newValue = std::round ((getValue() + direction * step) / step) * step;

        if (newValue > getMaximum())
            newValue = getMinimum();
        else if (newValue < getMinimum())
            newValue = getMaximum();

        {
            const juce::Slider::ScopedDragNotification gesture (*this);
            // The synchronous notification reaches listeners before the gesture object leaves its
            // scope; an asynchronous one would arrive after the drag had ended.
            setValue (newValue, juce::sendNotificationSync);
        }

        if (! showNameWhenIdle)
            updateLabelText();
    }
    else
    {
        juce::Slider::mouseWheelMove (e, wheel);
    }

    if (displayMode == 1)
    {
        // Only a bubble that was already there gets a hide timer from this notch. One created now
        // stays until the next notch, a mouse release or mouseExit starts its timer.
        const auto existed = popupBubble != nullptr;
        showPopupBubble();

        if (existed)
            popupBubble->startTimer (500);
    }
    else if (displayMode == 2)
    {
        if (valueEditable && typeInBubble != nullptr)
            typeInBubble->startTimer (150);

        const auto existed = fadingBubble != nullptr;
        showFadingBubble();

        if (existed)
            fadingBubble->startTimer (600);
    }
}

void TrellisKnob::visibilityChanged()
{
    lockIndicator.setVisible (isVisible() && locked);
    juce::Slider::visibilityChanged();
}

void TrellisKnob::lookAndFeelChanged()
{
    // A PopupMenu is not a component and does not inherit the look and feel, so it is handed over
    // again on each change.
    contextMenu.setLookAndFeel (&getLookAndFeel());
    juce::Slider::lookAndFeelChanged();
}

//==============================================================================
void TrellisKnob::buildContextMenu()
{
    contextMenu.clear();

    if (valueEditable)
    {
        contextMenu.addItem (8, "Edit Value");

        if (lockable)
            contextMenu.addSeparator();
    }

    if (lockable)
    {
        juce::PopupMenu lockMenu;
        addLockMenuItems (lockMenu, locked, findColour (juce::Label::textColourId));
        contextMenu.addSubMenu ("Parameter Lock", lockMenu);
    }
}

void TrellisKnob::showContextMenu()
{
    buildContextMenu();
    showContextMenuAtMouse (contextMenu, *this, {}, [this] (int result) { handleMenuResult (result); });
}

// The lock items are offered the result first; of the rest only 8 does anything, matching the id
// of "Edit Value" in buildContextMenu.
void TrellisKnob::handleMenuResult (int menuItemId)
{
    if (handleLockMenuResult (menuItemId, *this, [this] (bool shouldBeLocked) { setLocked (shouldBeLocked); }))
        return;

    if (menuItemId == 8)
        openTypeInBubble();
}

//==============================================================================
void TrellisKnob::labelTextChanged (juce::Label* label)
{
    if (label != &nameLabel)
        return;

    const auto value = parameter != nullptr ? parameter->getValueForText (nameLabel.getText()) : 0.0f;
    setValue (value, juce::sendNotificationAsync);

    // Rewrites what was typed with the parameter's own text, even when the value did not change,
    // such as after unreadable input.
    if (! showNameWhenIdle)
        updateLabelText();
}

void TrellisKnob::editorShown (juce::Label* label, juce::TextEditor&)
{
    if (label != &nameLabel)
        return;

    // The field takes its own width, centred under the knob.
    const auto scale = juce::jmax (imageScale, 1);
    // With a knob 50 wide and an edit width of 80, x is 25 - 40 = -15, so the field extends 15
    // pixels past each side.
    nameLabel.setBounds ((int) labelX + getWidth() / 2 - labelEditWidth / 2, (frameHeight + 6) / scale, labelEditWidth, 16);
}

void TrellisKnob::editorHidden (juce::Label* label, juce::TextEditor&)
{
    if (label != &nameLabel)
        return;

    const auto scale = juce::jmax (imageScale, 1);
    nameLabel.setBounds ((int) labelX, (frameHeight + 6) / scale, getWidth(), 16);
    // The label timer stops during editing; this short restart lets timerCallback choose between
    // the name and the value.
    startTimer (labelTimerId, 50);
}

// Ends itself when editing begins or the mouse has gone, and otherwise keeps running to refresh
// the value. When the label does not rest on the name, restoreNameLabel leaves its text as it is.
void TrellisKnob::timerCallback (int timerId)
{
    if (timerId != labelTimerId)
        return;

    if (nameLabel.isBeingEdited())
    {
        stopTimer (labelTimerId);
        return;
    }

    if (! isMouseOverOrDragging() && ! nameLabel.isMouseOver())
    {
        restoreNameLabel();
        stopTimer (labelTimerId);
        return;
    }

    updateLabelText();
}

//==============================================================================
TrellisKnob::PopupDisplayComponent::PopupDisplayComponent (TrellisKnob& ownerKnob, float bubbleOpacity)
    : owner (ownerKnob),
      font (ownerKnob.getLookAndFeel().getSliderPopupFont (ownerKnob)),
      alpha (bubbleOpacity)
{
    setLookAndFeel (&owner.getLookAndFeel());
    setAlwaysOnTop (true);
    setAllowedPlacement (owner.getLookAndFeel().getSliderPopupPlacement (owner));
    setAllowedPlacement (owner.popupPlacement);
    // Rounds the opacity to one of 255 levels, so 0.5 becomes 128 / 255.
    setAlpha (std::round (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f) / 255.0f);
}

TrellisKnob::PopupDisplayComponent::~PopupDisplayComponent()
{
    setLookAndFeel (nullptr);
}

void TrellisKnob::PopupDisplayComponent::updateText (const juce::String& newText)
{
    text = newText;
    // Must follow the new text, because setPosition asks getContentSize for the size and that
    // measures the text.
    setPosition (&owner, owner.bubbleDistance, owner.bubbleArrow);
    repaint();
}

void TrellisKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    width = (int) std::ceil (font.getStringWidthFloat (text)) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void TrellisKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, { width, height }, juce::Justification::centred, 1);
}

void TrellisKnob::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    // Nothing may touch a member after this; the knob's pointer is then null, which tells
    // showPopupBubble to build a new one.
    owner.popupBubble.reset(); // deletes this
}

//==============================================================================
TrellisKnob::TrellisBubbleKnob::TrellisBubbleKnob (TrellisKnob& ownerKnob, float alpha)
    : owner (ownerKnob),
      font (ownerKnob.getLookAndFeel().getSliderPopupFont (ownerKnob)),
      targetAlpha (alpha)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&owner.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
}

TrellisKnob::TrellisBubbleKnob::~TrellisBubbleKnob()
{
    // Stops the animator before the component goes, without moving it to the end position, which
    // no longer matters.
    animator.cancelAllAnimations (false);
    setLookAndFeel (nullptr);
}

void TrellisKnob::TrellisBubbleKnob::setText (const juce::String& newText)
{
    // Finishes a running fade before the bounds change; otherwise the animator would carry the
    // bubble back to the bounds it had when the fade began.
    animator.cancelAnimation (this, true);
    text = newText;

    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    // Centres the bubble under the knob in the parent's coordinates: a knob 50 wide with text 30
    // wide gives an offset of (50 - 30 - 20) / 2 = 0 and a width of 51.
    setBounds ((owner.getWidth() - textWidth - 20) / 2 + (int) owner.bubbleXOffset + owner.getX(),
               owner.getY() + (int) owner.bubbleYOffset + owner.getHeight() + 5,
               textWidth + 21,
               3 + (int) (font.getHeight() * 1.6f));
    repaint();
}

void TrellisKnob::TrellisBubbleKnob::fadeIn()
{
    // Cancels a pending hide, which would otherwise fade out the bubble just shown.
    stopTimer();
    fadeInFromTransparent (*this, animator, targetAlpha);
}

void TrellisKnob::TrellisBubbleKnob::paint (juce::Graphics& g)
{
    if (owner.hideFadingBubble)
        return;

    paintBubbleBody (g, *this, owner);
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

void TrellisKnob::TrellisBubbleKnob::timerCallback()
{
    stopTimer();
    fadeOutThroughProxy (*this, animator, bubbleFadeMilliseconds);
}

//==============================================================================
TrellisKnob::TrellisBubbleEditValueKnob::TrellisBubbleEditValueKnob (TrellisKnob& ownerKnob, float alpha)
    : owner (ownerKnob),
      targetAlpha (alpha),
      font (14.0f)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&owner.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (editor);
    editor.setJustification (juce::Justification::centred);
    editor.setFont (font);
    editor.setText ("0", false);
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff202020));
    editor.setWantsKeyboardFocus (true);
    editor.addListener (this);
}

TrellisKnob::TrellisBubbleEditValueKnob::~TrellisBubbleEditValueKnob()
{
    editor.removeListener (this);
    animator.cancelAllAnimations (false);
    setLookAndFeel (nullptr);
}

void TrellisKnob::TrellisBubbleEditValueKnob::showBelowKnob (const juce::String& text)
{
    // Without a set width the field is as wide as the knob but at least 50: a knob 30 wide gets 50
    // and starts 10 pixels to its left.
    const auto width = owner.typeInWidth > 0 ? owner.typeInWidth : juce::jmax (owner.getWidth(), 50);
    setBounds ((int) owner.bubbleXOffset + owner.getX() - (width - owner.getWidth()) / 2,
               owner.getY() + (int) owner.bubbleYOffset + owner.getHeight() + 5,
               width, 28);
    editor.setBounds (0, -2, width, 28);
    // Sets the text without a change message, as this is the knob's present value and not an edit.
    editor.setText (text, false);
    repaint();
}

void TrellisKnob::TrellisBubbleEditValueKnob::fadeIn()
{
    stopTimer();
    fadeInFromTransparent (*this, animator, targetAlpha);
}

void TrellisKnob::TrellisBubbleEditValueKnob::fadeOut()
{
    fadeOutThroughProxy (*this, animator, bubbleFadeMilliseconds);
}

void TrellisKnob::TrellisBubbleEditValueKnob::paint (juce::Graphics& g)
{
    paintBubbleBody (g, *this, owner);
}

void TrellisKnob::TrellisBubbleEditValueKnob::timerCallback()
{
    stopTimer();
    fadeOut();
}

// Writes the parameter directly instead of moving the slider, then shows what the parameter
// reports, so the user sees the accepted value. The field stays open with its text selected, ready
// for another entry.
void TrellisKnob::TrellisBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (auto* parameter = owner.parameter)
    {
        // A typed value is one complete edit: the host sees it inside a gesture of its own.
        setValueInGesture (*parameter, parameter->getValueForText (editor.getText()));
        editor.setText (parameter->getText (parameter->getValue(), 12), false);
    }

    editor.grabKeyboardFocus();
    editor.selectAll();
}

// Closes the field after a short delay without writing the typed text; losing focus does the same
// with a longer one, and fadeIn cancels either.
void TrellisKnob::TrellisBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    startTimer (250);
}

void TrellisKnob::TrellisBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    startTimer (500);
}

} // namespace trellis
