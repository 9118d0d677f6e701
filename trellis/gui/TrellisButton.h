#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** The editor's two-image button: the normal image when off, the brighter one when on.

    Bound to an on/off parameter it is a toggle that shows the parameter's state; its
    listener (the window) writes the parameter inside a change gesture and the window's
    resync sets the button back from the parameter. Without a parameter it is a push button
    that shows its on image from the press until 80 ms after the release. A bound button can
    be locked from its context menu, which it reports with the knobs' action messages.

    Message thread only.
*/
class TrellisButton : public juce::ImageButton,
                      public juce::ActionBroadcaster,
                      public juce::Timer
{
public:
    TrellisButton();
    ~TrellisButton() override;

    void setButtonImages (const juce::Image& normalImage, const juce::Image& onImage, float opacity);
    /** A push button at (x, y) that triggers on mouse down. */
    void setupImages (const juce::Image& normalImage, const juce::Image& onImage, int x, int y,
                      juce::Button::Listener* listener);
    /** A toggle at (x, y), bound to a parameter when one is given. */
    void attachParameter (juce::RangedAudioParameter* parameterToUse, const juce::Image& normalImage,
                          const juce::Image& onImage, int x, int y);
    /** 1, 2 or 3 image pixels per component pixel; anything else counts as 1. */
    void setImageScale (int scale);
    void addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);
    void updateFromParameter();
    void setLocked (bool shouldBeLocked);

    void showContextMenu();
    void handleMenuResult (int menuItemId);
    void buildContextMenu();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    /** The on image while the toggle state is on, else the normal one; hovering and pressing change nothing. */
    juce::Image getCurrentImage() const;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void timerCallback() override;

    int imageScale = 1;
    int imageWidth = 1;
    int imageHeight = 1;
    bool momentary = false;
    juce::ImageComponent lockIndicator;
    juce::Image lockIcon;
    juce::PopupMenu contextMenu;
    bool lockable = false;
    bool locked = false;
    bool leftHanded = false;
    juce::RangedAudioParameter* parameter = nullptr;

protected:
    /** The mouse buttons and keys held now; tests replace it with a scripted state. */
    virtual juce::ModifierKeys getRealtimeModifiers() const;

private:
    void releaseMomentary();

    float imageOpacity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisButton)
};

} // namespace trellis
