/*
 * An image button that shows its toggle state as one of two pictures and can drive a parameter.
 * Presses are sorted by the live modifier keys: a plain press goes on to the framework's button, a
 * right or Ctrl press opens the lock menu if the button is lockable. A button that does not toggle
 * by clicking is lit silently on the press and put out by a short timer after the release, while a
 * momentary one holds its parameter at 1 until the release. The lock state only governs the mark
 * and the menu here.
 */
#include "trellis/gui/TrellisButton.h"

#include "trellis/gui/MouseModifiers.h"
#include "trellis/gui/ParameterGesture.h"
#include "trellis/gui/ParameterLock.h"
#include "trellis/gui/ProductArtwork.h"

namespace trellis
{

namespace
{
constexpr int pushReleaseMilliseconds = 80;
} // namespace

TrellisButton::TrellisButton()
    : lockIcon (juce::ImageCache::getFromMemory (productArtwork().lockMark.data, productArtwork().lockMark.size))
{
    lockIndicator.setVisible (false);
    lockIndicator.setImage (lockIcon, juce::RectanglePlacement::centred);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

TrellisButton::~TrellisButton()
{
    stopTimer();
}

juce::ModifierKeys TrellisButton::getRealtimeModifiers() const
{
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

//==============================================================================
void TrellisButton::setButtonImages (const juce::Image& normalImage, const juce::Image& onImage, float opacity)
{
    imageOpacity = opacity;
    // The first true resizes the button to a valid normal image, so bounds set before this call
    // keep only their position. The empty image is the hover picture, and the final 0 lets the
    // whole rectangle take clicks.
    setImages (true, true, true,
               normalImage, opacity, juce::Colours::transparentBlack,
               juce::Image(), opacity, juce::Colours::transparentBlack,
               onImage, opacity, juce::Colours::transparentBlack,
               0.0f);

    // Kept unscaled, so setImageScale always divides the original size and repeated calls do not
    // shrink the button further.
    imageWidth = normalImage.isValid() ? normalImage.getWidth() : 0;
    imageHeight = normalImage.isValid() ? normalImage.getHeight() : 0;
}

void TrellisButton::setupImages (const juce::Image& normalImage, const juce::Image& onImage, int x, int y,
                                 juce::Button::Listener* listener)
{
    setBounds (x, y, 50, 50);
    setButtonImages (normalImage, onImage, 1.0f);

    if (listener != nullptr)
        addListener (listener);

    setTriggeredOnMouseDown (true);
}

void TrellisButton::attachParameter (juce::RangedAudioParameter* parameterToUse, const juce::Image& normalImage,
                                     const juce::Image& onImage, int x, int y)
{
    setBounds (x, y, 50, 50);
    setButtonImages (normalImage, onImage, 1.0f);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);

    parameter = parameterToUse;

    // Without a parameter the button still toggles, but this call neither makes it lockable nor
    // gives it a title.
    if (parameter != nullptr)
    {
        lockable = true;
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (50));
    }

    setImageScale (imageScale);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

void TrellisButton::setImageScale (int scale)
{
    // Divisors outside 1 to 3 count as 1. The division drops the remainder: an image 100 wide at
    // scale 3 gives a button 33 wide.
    imageScale = scale >= 1 && scale <= 3 ? scale : 1;
    setBounds (getX(), getY(), imageWidth / imageScale, imageHeight / imageScale);

    placeLockIndicator (*this, lockIndicator, lockIcon);
}

void TrellisButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
        addListener (buttonListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void TrellisButton::updateFromParameter()
{
    // Silent, so a value coming from the parameter does not return to the listeners as if the user
    // had clicked. Exactly 0.5 counts as off.
    if (parameter != nullptr)
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

void TrellisButton::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    lockIndicator.setVisible (shouldBeLocked);
    lockIndicator.toFront (false);
    // Called directly to work out the mark again: on a hidden button the line above would
    // otherwise leave it showing.
    visibilityChanged();
}

//==============================================================================
void TrellisButton::mouseDown (const juce::MouseEvent& e)
{
    auto modifiers = getRealtimeModifiers();

    if (leftHanded)
        modifiers = swapMouseButtonsForLeftHand (modifiers);

    if (! modifiers.isRightButtonDown() && ! modifiers.isCtrlDown())
    {
        // Lit before the base class handles the press, because with triggering on mouse down the
        // click listeners run inside that call and then read the state as on.
        if (! getClickingTogglesState())
            setToggleState (true, juce::dontSendNotification);

        if (momentary)
        {
            setToggleState (true, juce::dontSendNotification);

            if (parameter != nullptr)
                setValueInGesture (*parameter, 1.0f);
        }

        // The base class gets the modifiers used above, so after a left-hand swap it judges the
        // same button as this method did.
        juce::ImageButton::mouseDown (withModifiers (e, modifiers));
        return;
    }

    if (lockable)
        showContextMenu();
}

void TrellisButton::mouseUp (const juce::MouseEvent& e)
{
    const auto modifiers = getRealtimeModifiers();

    if (! modifiers.isRightButtonDown() && ! modifiers.isCtrlDown())
    {
        if (! getClickingTogglesState())
            startTimer (pushReleaseMilliseconds);

        // Posted, so the release runs after this mouseUp has returned, including the base class
        // call below. The button may be deleted before then, hence the safe pointer.
        if (momentary)
            juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<TrellisButton> (this)]
                                             {
                                                 if (safeThis != nullptr)
                                                     safeThis->releaseMomentary();
                                             });
    }

    juce::ImageButton::mouseUp (e);
}

void TrellisButton::releaseMomentary()
{
    // Unlike the press, this notifies, so listeners hear the state go off before the parameter
    // returns to 0.
    setToggleState (false, juce::sendNotification);

    if (parameter != nullptr)
        setValueInGesture (*parameter, 0.0f);
}

void TrellisButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto deltaX = (double) wheel.deltaX;
    const auto deltaY = (double) wheel.deltaY;

    // Up or left switches on, down or right switches off, and movements within 0.01 do nothing.
    // The first test wins: 0.05 on both axes switches on. Repeated steps the same way notify once,
    // as the state no longer changes.
    if (deltaY > 0.01 || deltaX < -0.01)
        setToggleState (true, juce::sendNotification);
    else if (deltaY < -0.01 || deltaX > 0.01)
        setToggleState (false, juce::sendNotification);
}

void TrellisButton::timerCallback()
{
    setToggleState (false, juce::dontSendNotification);
    // Makes the timer a one-shot; otherwise it would put the button out every 80 ms.
    stopTimer();
}

void TrellisButton::visibilityChanged()
{
    lockIndicator.setVisible (isVisible() && locked);
    juce::ImageButton::visibilityChanged();
}

void TrellisButton::lookAndFeelChanged()
{
    // A popup menu is not a child component and inherits no look-and-feel, so it has to be handed
    // the new one.
    contextMenu.setLookAndFeel (&getLookAndFeel());
    juce::ImageButton::lookAndFeelChanged();
}

juce::Image TrellisButton::getCurrentImage() const
{
    // The toggle state alone picks the picture; hovering and holding the mouse down do not.
    return getToggleState() ? getDownImage() : getNormalImage();
}

void TrellisButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto image = getCurrentImage();

    if (! image.isValid())
        return;

    // Scaled to fit the button, proportions kept, centred.
    const auto imageRatio = (float) image.getHeight() / (float) image.getWidth();
    auto w = getWidth();
    auto h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    // The tighter side sets the scale. A 100 by 50 image in a 50 by 50 button has ratio 0.5
    // against 1, so the width stays 50, the height becomes 25 and the image starts at y = 12.
    if (imageRatio > (float) h / (float) w)
        w = juce::roundToInt ((float) h / imageRatio);
    else
        h = juce::roundToInt ((float) w * imageRatio);

    getLookAndFeel().drawImageButton (g, const_cast<juce::Image*> (&image), (getWidth() - w) / 2, (getHeight() - h) / 2,
                                      w, h, juce::Colours::transparentBlack, imageOpacity, *this);
}

//==============================================================================
void TrellisButton::buildContextMenu()
{
    // Emptied and rebuilt at each opening, so items do not pile up and they match the present lock
    // state.
    contextMenu.clear();

    if (! lockable)
        return;

    addLockMenuItems (contextMenu, locked, findColour (juce::Label::textColourId));
}

void TrellisButton::showContextMenu()
{
    buildContextMenu();
    showContextMenuAtMouse (contextMenu, *this, juce::PopupMenu::Options().withStandardItemHeight (24),
                            [this] (int result) { handleMenuResult (result); });
}

void TrellisButton::handleMenuResult (int menuItemId)
{
    handleLockMenuResult (menuItemId, *this, [this] (bool shouldBeLocked) { setLocked (shouldBeLocked); });
}

} // namespace trellis
