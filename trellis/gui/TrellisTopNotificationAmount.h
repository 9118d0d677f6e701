#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace trellis
{

/** The unread-count badge over the notifications button; draws nothing for 0 or less and
    lets clicks through to the button below. */
class TrellisTopNotificationAmount : public juce::Component
{
public:
    TrellisTopNotificationAmount();

    /** Resizes the badge to 11 x 16 where it stands and shows the count. */
    void setAmount (int newCount);
    int getAmount() const noexcept { return count; }

    void paint (juce::Graphics&) override;

    int cornerSize = 1;
    int count = 0;
    juce::Colour backgroundColour { 0xffe74f47 };
    juce::Colour textColour { 0xfff2f2f2 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrellisTopNotificationAmount)
};

} // namespace trellis
