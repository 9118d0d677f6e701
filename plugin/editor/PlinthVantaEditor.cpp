#include "plugin/editor/PlinthVantaEditor.h"

#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaPluginWindow.h"
#include "trellis/gui/TrellisLookAndFeel.h"

PlinthVantaEditor::PlinthVantaEditor (PlinthVantaProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    if (auto* trellisLookAndFeel = processor.lookAndFeel.get(); trellisLookAndFeel != &getLookAndFeel())
        setLookAndFeel (trellisLookAndFeel);

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    if (auto* sizeRules = getConstrainer())
        sizeRules->setFixedAspectRatio ((double) logicalWidth / (double) logicalHeight);

    setSize ((int) (logicalWidth * processor.editorPreferences.windowSize), (int) (logicalHeight * processor.editorPreferences.windowSize));
    setOpaque (true);

    window = std::make_unique<PlinthVantaPluginWindow> (processor, *this);
    addAndMakeVisible (*window);

    // the first setSize found no window to scale
    resized();

    // the scale that the whole-pixel size gives back (0.77 opens at 369 px, 0.76875) is
    // the one the editor opened at, not a change of size that closing must save
    savedWindowSize = processor.editorPreferences.windowSize;

    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);

    window->addMouseListener (this, true);
}

PlinthVantaEditor::~PlinthVantaEditor()
{
    // a size changed less than 1.5 s ago, or a reset asked for, would otherwise never reach
    // the settings file; an editor merely opened and closed writes nothing
    if (isTimerRunning())
    {
        if (getTimerInterval() == resetDelayMs)
            processor.editorPreferences.windowSize = 1.0;

        stopTimer();

        if (processor.editorPreferences.windowSize != savedWindowSize)
            processor.saveGuiSettings();
    }

    if (resizableCorner != nullptr)
        resizableCorner->removeMouseListener (this);

    if (window != nullptr)
        window->removeMouseListener (this);

    window = nullptr;
    setLookAndFeel (nullptr);
}

void PlinthVantaEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2c2c2d));
}

void PlinthVantaEditor::resized()
{
    if (window == nullptr)
        return;

    processor.editorPreferences.windowSize = juce::jlimit (minimumScale, maximumScale, getWidth() / (double) logicalWidth);

    window->setTransform (juce::AffineTransform::scale ((float) processor.editorPreferences.windowSize));
    window->setBounds (0, 0, window->getWidth(), window->getHeight());

    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

void PlinthVantaEditor::mouseDown (const juce::MouseEvent& e)
{
    if (resizableCorner != nullptr && e.eventComponent == resizableCorner.get() && e.getNumberOfClicks() > 1)
        startTimer (resetDelayMs);
}

void PlinthVantaEditor::timerCallback()
{
    if (getTimerInterval() == resetDelayMs)
    {
        processor.editorPreferences.windowSize = 1.0;
        setSize (logicalWidth, logicalHeight);
        repaint();

        if (window != nullptr)
            window->repaint();
    }

    processor.saveGuiSettings();
    savedWindowSize = processor.editorPreferences.windowSize;
    stopTimer();
}
