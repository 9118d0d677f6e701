#pragma once

#include "plugin/dsp/LfoShapeGenerator.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The small oscillator display of the control panel.

    Draws one cycle of the selected wave shape with a shape generator of its own (never the
    processor's oscillators), changes the shape with the mouse wheel or a menu of the ten
    shapes, drags the start phase horizontally and offers the parameter-lock menu of the
    knobs. Shape and phase edits reach the window as change messages; while dragging, the
    box writes the "LFO Phase" parameter itself inside a change gesture. The window pushes
    the parameter values back through setDisplayState.

    Message thread only; the buffer and the generator are guarded by shapeLock because the
    rendering and the painting both touch them.
*/
class LFOBoxComponent : public juce::Component,
                        public juce::AsyncUpdater,
                        public juce::ChangeBroadcaster,
                        public juce::ActionBroadcaster,
                        public juce::Timer
{
public:
    static constexpr float twoPi = 6.2831855f;
    static constexpr int numShapes = 10;
    static constexpr int editGuardMs = 200;

    enum ColourIndex
    {
        boxFillColour,
        boxOutlineColour,
        waveLineColour,
        waveFillColour
    };

    LFOBoxComponent();
    ~LFOBoxComponent() override;

    /** The look-and-feel of both pop-up menus. */
    void setDisplayLookAndFeel (juce::LookAndFeel* menuLookAndFeel);

    /** The window's resync: ignored while a recent edit is guarded. phase01 is 0 .. 1. */
    void setDisplayState (int newShape, float phase01, bool rebuildNow);

    void setPhase (float radians);
    void setShape (int newShape);

    /** Replaces one of the four colours (ColourIndex) and repaints. Hides the component's
        colour-ID setter, which the box does not use for these. */
    void setColour (int index, juce::Colour colour);
    juce::Colour getDisplayColour (int index) const;

    /** Renders one cycle of the current shape into the buffer. */
    void rebuildShape();

    /** Fill the menus for their next showing. */
    void showShapeMenu();
    void showLockMenu();

    /** Locks the display as a knob is locked, against preset loads and the randomizer for
        the two parameters it edits ("LFO Wave" and "LFO Phase"); shows the padlock while
        locked. The window keeps the list of locked parameters. */
    void setLocked (bool shouldBeLocked);

    /** What a choice in the menus does; 0 or less (dismissed) does nothing. */
    void handleShapeMenuResult (int itemId);
    void handleLockMenuResult (int itemId);

    int getShape() const noexcept             { return shape.load(); }
    float getPhase() const noexcept           { return phase.load(); }
    bool isLocked() const noexcept            { return locked; }
    bool isEditGuarded() const                { return isTimerRunning(); }
    const juce::PopupMenu& getShapeMenu() const noexcept { return shapeMenu; }
    const juce::PopupMenu& getLockMenu() const noexcept  { return lockMenu; }
    const juce::ImageComponent& getLockIndicator() const noexcept { return lockIndicator; }

    /** A copy of the rendered cycle. */
    juce::AudioBuffer<float> copyShapeBuffer() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void handleAsyncUpdate() override;
    void timerCallback() override;

    /** The "LFO Phase" parameter that a drag writes; may be null. */
    juce::AudioProcessorParameter* phaseParameter = nullptr;

    static constexpr float defaultDragStep = 0.02f;

private:
    void startEditGuard();
    void writePhaseParameter();

    juce::CriticalSection shapeLock;
    LfoShapeGenerator generator;
    juce::AudioBuffer<float> shapeBuffer;

    juce::Colour colours[4];

    std::atomic<int> shape { 0 };
    std::atomic<float> amount { 1.0f };
    std::atomic<float> width { 0.5f };
    std::atomic<float> phase { 0.0f };

    float dragStartPhase = 0.0f;
    bool dragEnabled = true;
    bool clampDrag = true;
    float dragStep = defaultDragStep;

    juce::PopupMenu shapeMenu;

    bool rightButtonDown = false;
    bool movedSincePress = false;
    bool gestureActive = false;
    bool lockable = true;
    bool locked = false;

    juce::Image lockImage;
    juce::ImageComponent lockIndicator;
    juce::PopupMenu lockMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOBoxComponent)
};
