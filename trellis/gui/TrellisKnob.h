#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace trellis
{

/** The editor's rotary control: one frame of a vertical film strip, bound to a parameter.

    The knob never writes its parameter while it is dragged, wheeled or reset: it reports
    drag start, value changes and drag end through its slider listeners (the window turns
    them into a change gesture and parameter writes), and locking and hovering through
    action messages. Only the type-in field writes the parameter itself, as one complete
    gesture. Around the strip it offers a name/value label, three kinds of value bubble, a
    lock indicator and a context menu.

    Display modes: 0 name label under the strip; 1 pop-up bubble; 2 fading bubble; 3 display
    only (disabled); 4 no value display and no value editing.

    Message thread only. The parameter is read and, from the type-in field, written on the
    message thread; the parameter classes make that safe against the audio thread.
*/
class TrellisKnob : public juce::Slider,
                    public juce::ActionBroadcaster,
                    public juce::Label::Listener,
                    public juce::MultiTimer
{
public:
    class PopupDisplayComponent;
    class TrellisBubbleKnob;
    class TrellisBubbleEditValueKnob;

    explicit TrellisKnob (const juce::String& name = {});
    ~TrellisKnob() override;

    /** The one set-up call: binds a parameter (or none), sets the strip and places the knob. */
    void bindToParameter (juce::RangedAudioParameter* parameterToUse, const juce::Image& strip,
                          int numFrames, int x, int y);
    void setFilmStrip (const juce::Image& strip, int numFrames);
    void setKnobBounds (int x, int y, int extraWidth, int newLabelX, int newLabelGap);
    void setValueDisplayMode (int mode, juce::Component* parentForBubbles);
    /** Uses image scale 2 and adds the padlock over the knob's top-left corner. */
    void placeLockIndicator();
    void setLocked (bool shouldBeLocked);

    void updateLabelText();
    void restoreNameLabel();

    /** Shows a value that the parameter holds (set by a host, a preset or automation) at its
        position, without telling the listeners, and refreshes the value text. */
    void showParameterValue (double parameterValue);

    /** Where a value of the parameter shows. A knob that steps more coarsely than its
        parameter must show the step that the value stands for, which is not always the
        nearest one the slider would snap to; empty: the slider's own snapping. Drags and
        the wheel keep the slider's steps. */
    std::function<double (double parameterValue)> positionOfParameterValue;
    void attachParameter (juce::RangedAudioParameter* parameterToUse);
    void setRangeAndInterval (double minimum, double maximum, double interval);

    void showContextMenu();
    void handleMenuResult (int menuItemId);
    /** Rebuilds the context menu as a right click would show it. */
    void buildContextMenu();

    /** Opens the type-in field below the knob with the current value, all text selected. */
    void openTypeInBubble();

    /** The frame that paint draws for the current value. */
    int getCurrentFrame() const;

    /** Whether there is a strip to draw. */
    bool hasFrames() const noexcept;
    /** Where paint draws a frame, in the knob's coordinates. */
    juce::Rectangle<int> getFrameArea() const noexcept;
    /** One frame of the strip: a sub-image that shares the strip's pixels. */
    juce::Image getFrameImage (int frame) const;
    /** How paint maps a frame's pixels into the frame area. */
    juce::AffineTransform getFrameTransform() const noexcept;

    juce::String getTextFromValue (double value) override;

    // Component and slider overrides
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

    // Label::Listener
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    // MultiTimer: timer 0 keeps the label mode's text in step with the mouse
    void timerCallback (int timerId) override;

    int imageScale = 1;
    /** Set while the mouse is held on the knob; the window's resync leaves the knob alone then. */
    bool mouseIsDown = false;
    bool valueEditable = false;
    int typeInWidth = -1;
    bool lockable = false;
    bool locked = false;
    juce::ImageComponent lockIndicator;
    juce::Image lockIcon;
    bool hasMenu = false;
    int frameWidth = 0;
    int frameHeight = 0;
    float imageXOffset = 0.0f;
    float labelX = 0.0f;
    float labelGap = 10.0f;
    bool leftHanded = false;
    juce::Image filmStrip;
    int frameCount = 0;
    int lastFrame = 0;
    double rangeLength = 1.0;
    int labelEditWidth = 70;
    bool showNameWhenIdle = false;
    juce::PopupMenu contextMenu;
    juce::String parameterName;
    juce::Label nameLabel;
    juce::Font labelFont;
    juce::RangedAudioParameter* parameter = nullptr;
    int displayMode = 1;
    float bubbleAlpha = 0.95f;
    int bubbleDistance = 10;
    int bubbleArrow = 15;
    std::unique_ptr<PopupDisplayComponent> popupBubble;
    std::unique_ptr<TrellisBubbleKnob> fadingBubble;
    std::unique_ptr<TrellisBubbleEditValueKnob> typeInBubble;
    bool hideFadingBubble = false;
    float bubbleXOffset = 0.0f;
    float bubbleYOffset = 0.0f;
    juce::Component* bubbleParent = nullptr;
    int popupPlacement = 15;

protected:
    /** The mouse buttons and keys held now; tests replace it with a scripted state. */
    virtual juce::ModifierKeys getRealtimeModifiers() const;

private:
    juce::ModifierKeys readModifiers() const;
    juce::String currentValueText();
    void updateLabelTextUnlessIdleName();
    void setUpNameLabel();
    void showPopupBubble();
    void showFadingBubble();
    void ensureTypeInBubble();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisKnob)
};

//==============================================================================
/** Mode 1: a framework speech bubble pointing at the knob; deletes itself when its timer fires. */
class TrellisKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                           public juce::Timer
{
public:
    PopupDisplayComponent (TrellisKnob& ownerKnob, float alpha);
    ~PopupDisplayComponent() override;

    void updateText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;
    void timerCallback() override;

private:
    TrellisKnob& owner;
    juce::Font font;
    juce::String text;
    float alpha;
};

/** Mode 2: a rounded bubble that fades in and out, placed relative to the knob. */
class TrellisKnob::TrellisBubbleKnob : public juce::Component,
                                       public juce::Timer
{
public:
    TrellisBubbleKnob (TrellisKnob& ownerKnob, float alpha);
    ~TrellisBubbleKnob() override;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void fadeIn();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    TrellisKnob& owner;
    juce::ComponentAnimator animator;
    juce::Font font;
    juce::String text;
    float targetAlpha;
};

/** The small type-in field: Return sets the parameter and keeps the field open for the next value. */
class TrellisKnob::TrellisBubbleEditValueKnob : public juce::Component,
                                                public juce::Timer,
                                                public juce::TextEditor::Listener
{
public:
    TrellisBubbleEditValueKnob (TrellisKnob& ownerKnob, float alpha);
    ~TrellisBubbleEditValueKnob() override;

    void showBelowKnob (const juce::String& text);
    void fadeIn();
    void fadeOut();

    juce::TextEditor& getEditor() noexcept { return editor; }

    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    TrellisKnob& owner;
    juce::TextEditor editor;
    float targetAlpha;
    juce::Font font;
    juce::ComponentAnimator animator;
};

} // namespace trellis
