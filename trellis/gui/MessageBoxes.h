#pragma once

#include "trellis/gui/ReplaceableService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace trellis
{

/** The editor's asynchronous message boxes: error reports and OK/Cancel questions, drawn by
    the look-and-feel of the component they are shown over.

    A box outlives nothing: its answer arrives only while the component that it was shown
    over still exists, so a handler may refer to that component. Message thread only.
*/
class MessageBoxes : public ReplaceableService<MessageBoxes>
{
public:
    /** No icon, one "OK" button. */
    virtual void showError (juce::Component* over, const juce::String& title, const juce::String& message) = 0;

    /** Question icon, "OK" and "Cancel"; done receives 1 for OK and 0 for Cancel or a box
        closed otherwise. */
    virtual void askOkCancel (juce::Component* over, const juce::String& title, const juce::String& message,
                              std::function<void (int)> done) = 0;

    static MessageBoxes& getSystemInstance();
};

} // namespace trellis
