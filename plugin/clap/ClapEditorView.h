#pragma once

#include "clap/ext/gui.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The processor's editor embedded in a CLAP host's window: an X11 window on Linux, an
    HWND on Windows (ClapWindowSystem).

    Created by the host's gui.create and deleted by gui.destroy, both on the host's main
    thread, which is the framework's message thread here; every other call comes on that
    thread too. The editor sits in a small wrapper component that goes on the desktop as a
    child of the host's window, the way the framework's own clients embed; on Linux the
    module's host timers deliver its X events, on Windows the host's message loop does.

    Sizes crossing the CLAP interface are physical pixels: the editor's logical size times
    the host's scale (set_scale), or times the display's own scale when the host sets none.
*/
class ClapEditorView
{
public:
    /** hostGui may be null: the editor then sizes itself without asking the host. */
    ClapEditorView (juce::AudioProcessor& processor, const clap_host_t& host, const clap_host_gui_t* hostGui);
    ~ClapEditorView();

    /** Only an editor embedded in a window of this platform's API. */
    static bool isApiSupported (const char* api, bool isFloating);

    /** Creates the processor's editor; false when it has none. */
    bool create();

    bool setScale (double scale);
    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t& window);
    bool show();
    bool hide();

private:
    class EmbeddedWindow;

    double displayScale() const;
    double pixelsPerUnit() const;
    juce::Rectangle<int> toLogical (uint32_t width, uint32_t height) const;
    void toPhysical (juce::Rectangle<int> logical, uint32_t& width, uint32_t& height) const;
    juce::Rectangle<int> constrain (juce::Rectangle<int> logical) const;
    void applyEditorScale();
    void editorResizedItself();

    juce::AudioProcessor& processor;
    const clap_host_t& host;
    const clap_host_gui_t* hostGui;

    std::unique_ptr<EmbeddedWindow> window;
    juce::AudioProcessorEditor* editor = nullptr; // owned by window

    double hostScale = 0.0; // 0 until the host sets one
    bool parented = false;
    bool resizingFromHost = false;

    JUCE_DECLARE_NON_COPYABLE (ClapEditorView)
};
