/*
 * Draws one period of an LFO wave and lets the user drag its phase, pick its shape and lock it.
 * Setters and mouse handlers store the new shape or phase and trigger an async update, which
 * rebuilds the sample buffer and then repaints. The buffer is written and read under shapeLock. A
 * user edit also starts a short timer, and while the edit is guarded setDisplayState drops the
 * values it is given. Phase is held in radians here and as 0 to 1 in the parameter.
 */
#include "plugin/editor/LFOBoxComponent.h"

#include "trellis/gui/LockMenuIcons.h"

#include <PlinthVantaArtwork.h>

namespace
{
// 44100 / 20 gives 2205 samples, one period of the wave.
constexpr double renderSampleRate = 44100.0;
constexpr double renderFrequency = 20.0;
constexpr int sampleAndHoldShape = 9;

// These ids overlap shape ids 5 to 8, but each menu has its own result handler, so the two sets
// never meet.
enum LockMenuItem
{
    lockItem = 5,
    unlockItem = 6,
    lockAllItem = 7,
    unlockAllItem = 8
};

/** The shape menu in its order of showing: item id = shape + 1, zero ends a group. */
struct ShapeMenuEntry
{
    const char* text;
    int itemId;
};

// The order of showing is not the shape order: Square has id 5, so it is shape 4 though it is
// listed third. Handlers rely on id - 1 being the shape.
constexpr ShapeMenuEntry shapeMenuEntries[] {
    { "Sine", 1 }, { "Triangle", 2 }, { "Square", 5 }, { nullptr, 0 },
    { "Saw Up", 3 }, { "Saw Down", 4 }, { nullptr, 0 },
    { "Sine Up", 6 }, { "Sine Down", 7 }, { nullptr, 0 },
    { "Exp Up", 8 }, { "Exp Down", 9 }, { nullptr, 0 },
    { "S&H", 10 }
};
} // namespace

LFOBoxComponent::LFOBoxComponent()
{
    colours[boxFillColour] = findColour (juce::ResizableWindow::backgroundColourId);
    colours[boxOutlineColour] = juce::Colour (0xff000000);
    colours[waveLineColour] = juce::Colour (0xff8a2be2);

    // brightened by 0.4: each channel c becomes 255 - (255 - c) / 1.4, truncated
    const auto brighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (float) (255 - c) * 0.71428573f); };
    // The default 8a2be2 line (138, 43, 226) gives a fill of (171, 103, 234) with the same alpha.
    const auto line = colours[waveLineColour];
    colours[waveFillColour] = juce::Colour (brighten (line.getRed()), brighten (line.getGreen()), brighten (line.getBlue()), line.getAlpha());

    // Called directly, not through the async update, so that the first paint already has samples
    // to draw.
    rebuildShape();

    lockImage = juce::ImageFileFormat::loadFrom (PlinthVantaArtwork::lock_png, (size_t) PlinthVantaArtwork::lock_pngSize);
    lockIndicator.setImage (lockImage, juce::RectanglePlacement::centred);
    // Clicks on the padlock must reach the box beneath it. It is added hidden and shown by
    // setLocked.
    lockIndicator.setInterceptsMouseClicks (false, false);
    lockIndicator.setBounds (8, 5, 13, 13);
    addChildComponent (lockIndicator);
}

LFOBoxComponent::~LFOBoxComponent()
{
    // closed under a held drag: the host must not be left in the gesture
    if (gestureActive && phaseParameter != nullptr)
        phaseParameter->endChangeGesture();

    cancelPendingUpdate();
    stopTimer();
}

void LFOBoxComponent::setDisplayLookAndFeel (juce::LookAndFeel* menuLookAndFeel)
{
    shapeMenu.setLookAndFeel (menuLookAndFeel);
    lockMenu.setLookAndFeel (menuLookAndFeel);
}

// Takes the phase as 0 to 1, so 0.25 is stored as about 1.571 radians. Values that arrive during
// the edit guard are not kept for later; the caller has to pass them again.
void LFOBoxComponent::setDisplayState (int newShape, float phase01, bool rebuildNow)
{
    // a user edit is waiting for the parameters to catch up: the window's values are stale
    if (isEditGuarded())
        return;

    if (newShape != shape.load())
    {
        shape = newShape;
        triggerAsyncUpdate();
    }

    const auto radians = phase01 * twoPi;

    if (radians != phase.load())
    {
        phase = radians;
        triggerAsyncUpdate();
    }

    // The async update would come only later; this path has the new buffer ready before the call
    // returns.
    if (rebuildNow)
    {
        rebuildShape();
        repaint();
    }
}

// Unlike setDisplayState this ignores the edit guard. It neither wraps the angle nor writes the
// parameter.
void LFOBoxComponent::setPhase (float radians)
{
    if (radians != phase.load())
    {
        phase = radians;
        triggerAsyncUpdate();
    }
}

void LFOBoxComponent::setShape (int newShape)
{
    if (newShape != shape.load())
    {
        shape = newShape;
        triggerAsyncUpdate();
    }
}

// Changing the line colour does not derive the fill again; that happens only in the constructor,
// so set both where they should match.
void LFOBoxComponent::setColour (int index, juce::Colour colour)
{
    if (! juce::isPositiveAndBelow (index, 4))
        return;

    colours[index] = colour;
    repaint();
}

juce::Colour LFOBoxComponent::getDisplayColour (int index) const
{
    return juce::isPositiveAndBelow (index, 4) ? colours[index] : juce::Colour();
}

// Holds the lock throughout, so that paint and copyShapeBuffer never see a half-written period.
void LFOBoxComponent::rebuildShape()
{
    const juce::ScopedLock sl (shapeLock);

    generator.setShapeFrequency (renderFrequency);
    generator.setShapeAmplitude (amount.load());
    generator.setShapeWave (shape.load());
    generator.setShapeWidth (width.load());
    generator.prepareShapeGenerator (renderSampleRate);
    generator.resetLfoPhase (0.0);
    generator.resetLfoPhase ((double) phase.load());

    const auto count = (int) std::ceil (renderSampleRate / renderFrequency);
    // Old contents are neither kept nor cleared, so every sample must be written below.
    shapeBuffer.setSize (1, count, false, false, true);
    auto* samples = shapeBuffer.getWritePointer (0);

    if (shape.load() == sampleAndHoldShape)
    {
        // random values would jump on every rebuild: the display shows three fixed steps
        const auto third = count / 3;

        // With 2205 samples each step is 735 long. Phase, width and amount have no effect on this
        // picture.
        for (int i = 0; i < count; ++i)
            samples[i] = i < third ? 0.75f : (i < 2 * third ? -0.5f : 0.29f);

        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto amplitude = generator.amplitude.getNextValue();
        samples[i] = amplitude * generator.nextShapeValue();
    }
}

// The copy is made before the lock is released, so the caller can read it without locking.
juce::AudioBuffer<float> LFOBoxComponent::copyShapeBuffer() const
{
    const juce::ScopedLock sl (shapeLock);
    return shapeBuffer;
}

void LFOBoxComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const juce::Rectangle<float> box (4.0f, 4.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f));
    g.setColour (colours[boxFillColour]);
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (colours[boxOutlineColour]);
    g.drawRoundedRectangle (box, 10.0f, 1.0f);

    // The wave is drawn 8 pixels inside the edges; this clip at 6 pixels keeps its stroke off the
    // rounded corners and the outline.
    juce::Path clip;
    clip.addRoundedRectangle (6.0f, 6.0f, juce::jmax (w - 12.0f, 0.0f), juce::jmax (h - 12.0f, 0.0f), 8.0f);
    g.reduceClipRegion (clip);

    juce::Path wave;

    {
        // Held only while the path is built; filling and stroking need no samples.
        const juce::ScopedLock sl (shapeLock);
        const auto count = shapeBuffer.getNumSamples();

        if (count == 0)
            return;

        const auto* s = shapeBuffer.getReadPointer (0);
        const auto m = juce::jmax (getWidth() - 16, 0);
        // A height of 100 gives a = 42 and yc = 50, so a sample of 1 lands at y = 8 and one of -1
        // at y = 92.
        const auto a = juce::jmax (h - 16.0f, 0.0f) * 0.5f;
        const auto yc = a + 8.0f;

        wave.startNewSubPath (8.0f, yc - a * s[0]);

        for (int i = 1; i < m; ++i)
        {
            // One point per pixel column, interpolated between samples. With m = 100 and 2205
            // samples, column 1 falls at 22.05 and takes 0.95 of sample 22 and 0.05 of sample 23.
            const auto p = (double) i * count / m;
            // Stops at count - 2 so that s[k + 1] stays inside the buffer.
            const auto k = juce::jmin ((int) p, count - 2);
            const auto f = (float) (p - k);
            const auto v = (1.0f - f) * s[k] + f * s[k + 1];
            wave.lineTo (8.0f + (float) i, yc - a * v);
        }

        if (m > 0)
        {
            // Ends the curve on the last sample, then returns along the midline, so the fill lies
            // between the wave and zero.
            const auto x = 8.0f + (float) m;
            wave.lineTo (x, yc - a * s[count - 1]);
            wave.lineTo (x, yc);
            wave.lineTo (8.0f, yc);
            wave.closeSubPath();
        }
    }

    g.setColour (colours[waveFillColour]);
    g.fillPath (wave);
    g.setColour (colours[waveLineColour]);
    g.strokePath (wave, juce::PathStrokeType (1.0f));
}

// A left press remembers the phase and opens the change gesture that mouseUp closes. Any other
// button counts as the right one and can only open the lock menu.
void LFOBoxComponent::mouseDown (const juce::MouseEvent& e)
{
    rightButtonDown = false;
    movedSincePress = false;

    if (e.mods.isLeftButtonDown())
    {
        dragStartPhase = phase.load();

        if (phaseParameter != nullptr && ! gestureActive)
        {
            gestureActive = true;
            phaseParameter->beginChangeGesture();
        }

        return;
    }

    rightButtonDown = true;

    if (lockable)
    {
        showLockMenu();
        // The menu outlives this call, and the box may be deleted while it is open.
        juce::Component::SafePointer<LFOBoxComponent> safeThis (this);
        lockMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                [safeThis] (int result)
                                {
                                    if (safeThis != nullptr)
                                        safeThis->handleLockMenuResult (result);
                                });
    }
}

void LFOBoxComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Noted before the dragEnabled test, so a drag that changes nothing still keeps the menu shut.
    // It also catches a drag that comes back to its starting point, where the distance at release
    // is 0.
    if (e.getDistanceFromDragStart() > 0)
        movedSincePress = true;

    // a drag with another button would write the phase outside a change gesture
    if (! dragEnabled || rightButtonDown)
        return;

    // Measured from the press, so rounding does not build up over a drag. At a dragStep of 0.02,
    // 50 pixels to the right add half a turn.
    auto p = (float) juce::roundToInt (e.position.x - e.mouseDownPosition.x) * 3.1415927f * dragStep + dragStartPhase;

    if (clampDrag)
        p = juce::jlimit (0.0f, twoPi, p);

    // Brings the phase into 0 up to but not including twoPi: 7.0 becomes about 0.717 and -1.0
    // about 5.283.
    while (p >= twoPi)
        p -= twoPi;

    while (p < 0.0f)
        p += twoPi;

    // Stored first because writePhaseParameter reads it back.
    phase = p;
    writePhaseParameter();
    startEditGuard();
    triggerAsyncUpdate();
}

void LFOBoxComponent::mouseUp (const juce::MouseEvent& e)
{
    // Only movement counts: the framework also calls a press held for 300 ms a drag, and a
    // slow click must open the menu all the same.
    if (! rightButtonDown && ! movedSincePress && e.getDistanceFromDragStart() == 0)
    {
        showShapeMenu();
        juce::Component::SafePointer<LFOBoxComponent> safeThis (this);
        shapeMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                 [safeThis] (int result)
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->handleShapeMenuResult (result);
                                 });
    }

    // A plain click gets here too, since the press opened the gesture. The menu is asynchronous,
    // so the gesture does not stay open while it shows.
    if (gestureActive)
    {
        gestureActive = false;

        if (phaseParameter != nullptr)
            phaseParameter->endChangeGesture();
    }
}

void LFOBoxComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto current = shape.load();
    // Steps by shape number and stops at both ends: scrolling down from Triangle (1) gives Saw Up
    // (2), not Square, which follows it in the menu.
    const auto next = juce::jlimit (0, numShapes - 1, wheel.deltaY < 0.0f ? current + 1 : current - 1);

    if (next != current)
    {
        shape = next;
        triggerAsyncUpdate();
    }

    // Sent even when the shape is already at an end. Delivery is asynchronous, so the guard below
    // starts before listeners are told.
    sendChangeMessage();
    startEditGuard();
}

void LFOBoxComponent::handleAsyncUpdate()
{
    rebuildShape();
    repaint();
}

void LFOBoxComponent::timerCallback()
{
    // One shot: the timer's only job is to run out.
    stopTimer();
}

void LFOBoxComponent::startEditGuard()
{
    // Starting a running timer restarts its countdown, so each drag step prolongs the guard.
    startTimer (editGuardMs);
}

void LFOBoxComponent::writePhaseParameter()
{
    if (phaseParameter == nullptr)
        return;

    const auto value = phase.load() / twoPi;
    // setValue alone does not inform the host; the second call notifies the listeners.
    phaseParameter->setValue (value);
    phaseParameter->sendValueChangedMessageToListeners (value);
}

void LFOBoxComponent::showShapeMenu()
{
    // Filled afresh at each opening so that the tick marks the current shape.
    shapeMenu.clear();

    for (const auto& entry : shapeMenuEntries)
    {
        if (entry.text == nullptr)
            shapeMenu.addSeparator();
        else
            shapeMenu.addItem (entry.itemId, entry.text, true, shape.load() == entry.itemId - 1);
    }
}

void LFOBoxComponent::handleShapeMenuResult (int itemId)
{
    // 0 means the menu was dismissed without a choice.
    if (itemId <= 0)
        return;

    if (itemId != shape.load() + 1)
    {
        shape = itemId - 1;
        triggerAsyncUpdate();
    }

    // Choosing the shape already shown skips the rebuild but still notifies and starts the guard.
    sendChangeMessage();
    startEditGuard();
}

void LFOBoxComponent::showLockMenu()
{
    lockMenu.clear();

    if (! lockable)
        return;

    juce::PopupMenu lockItems;

    if (locked)
    {
        lockItems.addItem (unlockItem, "Unlock", true, false, trellis::makePadlockIcon (true, findColour (juce::Label::textColourId)));
    }
    else
    {
        lockItems.addItem (lockItem, "Lock", true, false, trellis::makePadlockIcon (false, findColour (juce::Label::textColourId)));
    }

    lockItems.addSeparator();
    lockItems.addItem (lockAllItem, "Lock All");
    lockItems.addItem (unlockAllItem, "Unlock All");

    lockMenu.addSubMenu ("Parameter Lock", lockItems);
}

void LFOBoxComponent::setLocked (bool shouldBeLocked)
{
    if (! lockable)
    {
        lockIndicator.setVisible (false);
        return;
    }

    locked = shouldBeLocked;
    lockIndicator.setVisible (shouldBeLocked);
}

void LFOBoxComponent::handleLockMenuResult (int itemId)
{
    switch (itemId)
    {
        case lockItem:
        case unlockItem:
            // The state changes before the message goes out, so a listener finds the new one.
            setLocked (itemId == lockItem);
            sendActionMessage ("LockParameterUpdate");
            break;

        // The two "all" items only send a message; this box's own lock state stays as it is until
        // setLocked is called.
        case lockAllItem:   sendActionMessage ("LockParameterAll"); break;
        case unlockAllItem: sendActionMessage ("unLockParameterAll"); break;
        default: break;
    }
}
