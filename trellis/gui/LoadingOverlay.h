#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** The veil over the window while its images are re-rendered: a caption with running dots
    in a dashed frame. It blocks the controls it covers. The owner shows it and starts the
    timer (350 ms), and stops and hides it when the re-render is done. */
class LoadingOverlay : public juce::Component,
                       public juce::Timer
{
public:
    LoadingOverlay();
    ~LoadingOverlay() override;

    void timerCallback() override;
    void paint (juce::Graphics&) override;

    const juce::String& getDots() const noexcept { return dots; }

    /** The caption before the dots. */
    static juce::String getCaption();

private:
    juce::String dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
};

} // namespace trellis
