#pragma once

#include "trellis/gui/ScopedDefaultFaces.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class PlinthVantaProcessor;
class PlinthVantaPluginWindow;

/** What the host receives from createEditor: a thin shell that owns the plug-in window,
    always laid out at 480 x 460, and shows it scaled by a transform to the editor's size.

    The host and the corner resizer size the editor within 240 x 230 .. 960 x 920 at the
    window's aspect ratio; the width becomes the window scale, which the processor keeps,
    and the GUI settings reach the plug-in-wide settings file 1.5 s after the size settles
    (and when the editor closes with a save still pending). A double click on the corner
    returns the editor to 100 %. Message thread only.
*/
class PlinthVantaEditor : public juce::AudioProcessorEditor,
                          private juce::Timer
{
public:
    static constexpr int logicalWidth = 480;
    static constexpr int logicalHeight = 460;
    static constexpr int minimumWidth = 240;
    static constexpr int minimumHeight = 230;
    static constexpr int maximumWidth = 960;
    static constexpr int maximumHeight = 920;
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 2.0;
    static constexpr int saveDelayMs = 1500;
    static constexpr int resetDelayMs = 100;

    explicit PlinthVantaEditor (PlinthVantaProcessor& processor);
    ~PlinthVantaEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    PlinthVantaPluginWindow* getWindow() const noexcept { return window.get(); }

    /** The corner resizer, when the editor has one. */
    juce::Component* getCornerResizer() const noexcept { return resizableCorner.get(); }

    /** Whether a settings save (or the 100 % reset) is pending, and after how long. */
    bool isSavePending() const noexcept { return isTimerRunning(); }
    int getPendingDelay() const noexcept { return getTimerInterval(); }

private:
    void timerCallback() override;

    std::unique_ptr<PlinthVantaPluginWindow> window;
    PlinthVantaProcessor& processor;

    // the scale the editor opened at or last saved: closing writes only a size changed since
    double savedWindowSize = 1.0;

    // What the window's widgets draw in the framework's default font is drawn in the
    // embedded faces, from before the window is built until after it is gone (the
    // destructor deletes the window; this member goes first after that).
    trellis::ScopedDefaultFaces defaultFaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlinthVantaEditor)
};
