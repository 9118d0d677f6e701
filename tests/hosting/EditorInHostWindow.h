#pragma once

#include "tests/support/MessageLoopTestSupport.h"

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
        closeHostedEditorSafely();

        if (window != nullptr)
            window->clearContentComponent();

        editor.reset();
        window.reset();
    }

    EditorInHostWindow (const EditorInHostWindow&) = delete;
    EditorInHostWindow& operator= (const EditorInHostWindow&) = delete;

    juce::AudioProcessorEditor* get() const noexcept { return editor.get(); }
    juce::DocumentWindow& getWindow() const noexcept { return *window; }

    /** Delivers what the host's side of a hosted editor posted while it is still there.
        The framework's X11 embedding (the host's side of a VST3 or VST2 editor on Linux)
        posts a message holding a bare pointer to itself when the plug-in's window changes
        its size; delivered after the editor is gone, it runs on freed memory. Call it right
        before a host destroys a hosted editor, with no loop run in between. */
    static void closeHostedEditorSafely()
    {
        // twice: a size change read while the first round runs posts after its marker
        messageloop::deliverPostedMessages();
        messageloop::deliverPostedMessages();
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};
