#pragma once

#include "plugin/editor/AboutWindow.h"
#include "plugin/editor/BlackBox.h"
#include "plugin/editor/GearsDisplay.h"
#include "plugin/editor/LFOBoxComponent.h"
#include "plugin/editor/Link.h"
#include "trellis/audio/GlobalSettings.h"
#include "trellis/gui/ComboboxSubmenu.h"
#include "trellis/gui/FileDialogs.h"
#include "trellis/gui/LoadingOverlay.h"
#include "trellis/gui/NotificationWindow.h"
#include "trellis/gui/TrellisButton.h"
#include "trellis/gui/TrellisKnob.h"
#include "trellis/gui/TrellisLabel.h"
#include "trellis/gui/TrellisTopBox.h"
#include "trellis/gui/TrellisTopNotificationAmount.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>

class PlinthVantaEditor;
class PlinthVantaProcessor;

/** The editor's content: one opaque 480 x 460 component that the editor shell scales.

    Owns every widget and is the hub between them and the processor: it writes the
    parameters inside change gestures when knobs and buttons move, pulls the parameters
    back into the controls every 55 ms, keeps the processor's list of locked parameters,
    toggles the click samples when the gears are clicked, drives the gears animation and
    rebuilds its widgets after the image store re-rendered them for a new brightness or
    contrast.

    Its builders and handlers are members, each group in a source file of its own:
    - PlinthVantaPluginWindow.cpp: construction, the image loader, the controls'
      callbacks, the timers, the gears, the lock list and the re-render;
    - PlinthVantaPluginWindowTopBar.cpp: the top bar and its handlers (social links,
      previous/next, save, delete, the randomizer, notifications);
    - PlinthVantaPluginWindowControlPanel.cpp: the control panel below it;
    - PlinthVantaPluginWindowOptionsMenu.cpp: the options menu and its actions.
    The window always builds the top bar before the panel: the top bar empties the knob
    and button lists, the panel fills them.

    Message thread only. A re-render completes on the store's thread, which hands the
    rebuild to the message thread and never waits for it (see refreshImages).
*/
class PlinthVantaPluginWindow : public juce::Component,
                                public juce::MultiTimer,
                                public juce::Slider::Listener,
                                public juce::Button::Listener,
                                public juce::ChangeListener,
                                public juce::ActionListener,
                                public juce::OpenGLRenderer
{
public:
    enum TimerId
    {
        resyncTimer = 0,
        lockMarkTimer = 1,
        gearsTimer = 2
    };

    static constexpr int gearsFrames = 280;
    static constexpr int knobFrames = 129;
    static constexpr int lockMarkDelayMs = 1000;
    static constexpr int gearsIntervalMs = 10;
    static constexpr int overlayDotsMs = 350;

    PlinthVantaPluginWindow (PlinthVantaProcessor& processor, PlinthVantaEditor& editor);
    ~PlinthVantaPluginWindow() override;

    //==============================================================================
    // The window (PlinthVantaPluginWindow.cpp)

    void loadImages();

    /** Re-renders the store's images for the processor's brightness and contrast behind
        the loading overlay, then rebuilds the top bar and the panel. */
    void refreshImages();

    void storeLockedParameters();

    /** Turns the GPU renderer on or off for the window. */
    void setGpuRendering (bool shouldRenderWithGpu);
    /** Whether the GPU renderer is switched on; it draws once the window is on screen. */
    bool isGpuRendering() const { return openGLContext.getTargetComponent() != nullptr; }

    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback (int timerID) override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void actionListenerCallback (const juce::String& message) override;

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    //==============================================================================
    // The top bar (PlinthVantaPluginWindowTopBar.cpp)

    void buildTopBar();
    void onPrevPresetClicked();
    void onNextPresetClicked();
    void showNotifications();
    void showSocialMenu();
    void openSocialLink (const juce::String& address);
    void savePreset();
    void savePresetChosen (const juce::File& file);
    void deletePreset();
    /** Acts on the preset that the question named, not on whatever is current by then. */
    void deletePresetConfirmed (int result, const juce::String& namedPath);
    void randomizeParameters();

    //==============================================================================
    // The control panel (PlinthVantaPluginWindowControlPanel.cpp)

    void buildPanel();
    void updateBalanceLabelColours();
    /** The DIRECT and SIDECHAIN click actions: "Balance" to 0 or 1 in one gesture. */
    void setBalanceFromCaption (float value);

    //==============================================================================
    // The options menu (PlinthVantaPluginWindowOptionsMenu.cpp): the Options button shows
    // it, rebuilt, so its ticks are those of the moment of the click. Each item carries one
    // of the actions below.

    void buildOptionsMenu();
    void showOptionsMenu();
    void toggleAnimation();
    void toggleSidechain();
    /** Writes the opposite of the tick the menu showed, whatever the file holds by now. */
    void toggleNotifications (bool tickShown);
    void toggleLeftHandedMouse();
    void toggleGpuAcceleration();
    void setBrightnessFromMenu (float value);
    void setContrastFromMenu (float value);
    void resetBrightnessContrast();
    void setWindowScaleFromMenu (double value);
    void openWebPageFromMenu();
    void showAboutFromMenu();

    /** The window's parts as the tests, benchmarks and race check see them; defined beside
        the editor tests (tests/editor/PlinthVantaPluginWindowTestAccess.h). */
    struct TestAccess;

private:
    // the window
    void completeImageRefresh();
    void resyncControls();
    void showLfoDisplayState (bool rebuildNow);
    void markLockedControls();
    void setControlsLocked (bool shouldBeLocked);
    /** The parameters that the oscillator display edits, and locks: "LFO Wave", "LFO Phase". */
    std::array<juce::RangedAudioParameter*, 2> displayParameters() const;
    static void lockButton (trellis::TrellisButton& button, bool shouldBeLocked);
    static juce::AudioProcessorParameter* parameterOf (juce::Slider* slider);
    static juce::AudioProcessorParameter* parameterOf (juce::Button* button);
    /** An embedded SVG in the menus' text colour, for the social-link and options menus. */
    static std::unique_ptr<juce::Drawable> menuIcon (const char* svg, int size);

    // the gears, which the panel places first
    void placeGears();
    void animateGears (bool shouldAnimate);
    void advanceGears();

    // the control panel
    void placeKnob (trellis::TrellisKnob& knob, juce::RangedAudioParameter* parameter, const juce::Image& strip, int x, int y);
    void placeButton (trellis::TrellisButton& button, juce::RangedAudioParameter* parameter,
                      const juce::Image& normal, const juce::Image& toggled, int x, int y);
    TrellisLabel* addCaption (const juce::String& text, juce::Rectangle<int> bounds, bool clickable);
    void applyLfoRateStep();

    trellis::LoadingOverlay loadingOverlay;
    AboutWindow aboutWindow;
    trellis::NotificationWindow notificationWindow;

    juce::ImageComponent background;
    juce::PopupMenu optionsMenu;

    // the top bar
    std::unique_ptr<juce::Drawable> logo;
    juce::Label titleLabel;
    trellis::TrellisButton titleButton;
    juce::PopupMenu socialMenu;
    trellis::TrellisTopBox presetFrame, buttonFrame;
    juce::Image prevNormalImage, prevPressedImage, nextNormalImage, nextPressedImage;
    juce::Image saveNormalImage, savePressedImage, deleteNormalImage, deletePressedImage;
    juce::Image randomNormalImage, randomPressedImage;
    juce::Image bellNormalImage, bellPressedImage, moreNormalImage, morePressedImage, bypassNormalImage, bypassToggledImage;
    trellis::TrellisButton prevButton, nextButton, saveButton, deleteButton, randomizerButton,
        notificationsButton, optionsButton, bypassButton;
    std::unique_ptr<trellis::FileDialogs::PendingDialog> saveDialog;
    juce::Random random;
    trellis::TrellisTopNotificationAmount notificationBadge;
    trellis::ComboboxSubmenu presetBox;

    // the control panel
    juce::Array<trellis::TrellisKnob*> knobList;
    trellis::TrellisKnob lfoRateKnob { "LFO Rate" }, balanceKnob { "Balance" }, vibratoKnob { "Vibrato" },
        tremoloKnob { "Tremolo" }, pannerKnob { "Panner" }, vantaSpeedKnob { "Vanta Speed" }, mixKnob { "Mix" };

    juce::Image lfoSyncNormalImage, lfoSyncToggledImage;
    juce::Array<trellis::TrellisButton*> buttonList;
    trellis::TrellisButton vantaButton, lfoSyncButton;
    bool lastSyncState = false;

    LFOBoxComponent lfoDisplay;
    juce::Image displayBackgroundImage;
    juce::ImageComponent displayBackground;
    Link linkA, linkB;
    BlackBox knobFrame;

    juce::Image largeShadowImage, speedShadowImage, smallShadowImage;
    juce::OwnedArray<juce::ImageComponent> shadows;
    juce::OwnedArray<TrellisLabel> clickableCaptions;
    juce::OwnedArray<TrellisLabel> captions;
    TrellisLabel* directCaption = nullptr;
    TrellisLabel* sidechainCaption = nullptr;
    float lastBalanceValue = -1.0f;

    // the gears
    juce::Image gearsBoxImage;
    GearsDisplay gearsDisplay;
    juce::ImageComponent gearsOverlay;
    ScreenImageCache* gearsBoxBuffer = nullptr; // owned by the overlay

    // the window
    GlobalSettings windowSettings;
    PlinthVantaProcessor* processor = nullptr;
    PlinthVantaEditor* editor = nullptr;

    juce::OpenGLContext openGLContext;

    // the knobs whose drag (or wheel step, or double-click reset) holds a gesture open
    juce::Array<juce::Slider*> knobsInGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlinthVantaPluginWindow)
};
