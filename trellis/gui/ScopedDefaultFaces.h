#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** While one exists, every font of this plug-in file that names no face of its own is drawn
    in the two embedded faces: the plain fonts of the value bubbles, the type-in field, the
    message boxes and whatever else the framework makes with its default font.

    The framework resolves such a font through its process-wide default look-and-feel, not
    the look-and-feel of the component that draws it. Every editor holds one of these; the
    first one in the plug-in file installs a default look-and-feel of its own for as long
    as any editor is open, and the last one removes it before deleting it, so the default
    never names a deleted object, however many instances open and close their editors in
    whatever order, and whichever processor goes first. It is not the processor's
    look-and-feel: that one dies with its processor, possibly while another instance's
    editor is open. The default changes nothing but the faces (colours, native dialogs and
    everything else stay the framework's), and each plug-in file (VST3, VST2, CLAP) has a
    framework of its own, so one file's default never reaches another's.

    Message thread only.
*/
class ScopedDefaultFaces
{
public:
    ScopedDefaultFaces();
    ~ScopedDefaultFaces();

    /** Whether the embedded faces are the default ones now. */
    static bool isInstalled();

private:
    class DefaultLookAndFeel;
    juce::SharedResourcePointer<DefaultLookAndFeel> shared;

    JUCE_DECLARE_NON_COPYABLE (ScopedDefaultFaces)
};

} // namespace trellis
