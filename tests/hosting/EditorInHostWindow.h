#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A hosted plug-in's editor in a window of the host's, as long as this object lives:
    created on the message thread, shown at the screen's top left, closed as a host closes it. */
class EditorInHostWindow
{
public:
    explicit EditorInHostWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        window = std::make_unique<juce::DocumentWindow> ("Plinth test host", juce::Colours::darkgrey, 0);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
    }

    ~EditorInHostWindow()
    {
        if (window != nullptr)
            window->clearContentComponent();

        editor.reset();
        window.reset();
    }

    EditorInHostWindow (const EditorInHostWindow&) = delete;
    EditorInHostWindow& operator= (const EditorInHostWindow&) = delete;

    juce::AudioProcessorEditor* get() const noexcept { return editor.get(); }
    juce::DocumentWindow& getWindow() const noexcept { return *window; }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};
