/*
 * Gives test code direct access to the private state of a live plugin window, without copying any
 * of it. partsOf wraps a window in a small handle that holds only a reference, and each accessor
 * forwards to a member of that window, so changes made through the result act on the real window.
 * Two lookups go further and search the window's knob and button lists for the control bound to a
 * given parameter. The window must outlive the handle and whatever was obtained through it.
 */
#pragma once

#include "plugin/editor/PlinthVantaPluginWindow.h"

#include <stdexcept>

/** The window's parts, for the tests, the benchmarks and the race check to look at and
    drive: `partsOf (*window).presetBox()`. The product's code reaches them only through the
    window's own builders and handlers. */
struct PlinthVantaPluginWindow::TestAccess
{
    // Being a reference, this does not pass on the constness of the handle, which is why const
    // accessors can return mutable parts and work on the temporary that partsOf returns. It also
    // means a handle cannot be reassigned to another window.
    PlinthVantaPluginWindow& window;

    // the top bar
    juce::ImageComponent& background() const noexcept                      { return window.background; }
    // Lends the raw pointer while the window keeps ownership; it is null when no logo is held, so
    // check before dereferencing.
    juce::Drawable* logo() const noexcept                                   { return window.logo.get(); }
    juce::Label& titleLabel() const noexcept                                { return window.titleLabel; }
    trellis::TrellisButton& titleButton() const noexcept                    { return window.titleButton; }
    const juce::PopupMenu& socialMenu() const noexcept                      { return window.socialMenu; }
    trellis::TrellisTopBox& presetFrame() const noexcept                    { return window.presetFrame; }
    trellis::TrellisTopBox& buttonFrame() const noexcept                    { return window.buttonFrame; }
    trellis::TrellisButton& prevButton() const noexcept                     { return window.prevButton; }
    trellis::TrellisButton& nextButton() const noexcept                     { return window.nextButton; }
    trellis::ComboboxSubmenu& presetBox() const noexcept                    { return window.presetBox; }
    trellis::TrellisButton& saveButton() const noexcept                     { return window.saveButton; }
    trellis::TrellisButton& deleteButton() const noexcept                   { return window.deleteButton; }
    trellis::TrellisButton& randomizerButton() const noexcept               { return window.randomizerButton; }
    // This is the window's own generator, not a copy, so seeding it or drawing from it here
    // changes the numbers the window gets from it next.
    juce::Random& random() const noexcept                                   { return window.random; }
    trellis::TrellisButton& notificationsButton() const noexcept            { return window.notificationsButton; }
    trellis::TrellisTopNotificationAmount& notificationBadge() const noexcept { return window.notificationBadge; }
    trellis::TrellisButton& optionsButton() const noexcept                  { return window.optionsButton; }
    trellis::TrellisButton& bypassButton() const noexcept                   { return window.bypassButton; }

    // the control panel
    const juce::Array<trellis::TrellisKnob*>& knobList() const noexcept     { return window.knobList; }
    const juce::Array<trellis::TrellisButton*>& buttonList() const noexcept { return window.buttonList; }
    LFOBoxComponent& lfoDisplay() const noexcept                            { return window.lfoDisplay; }
    juce::ImageComponent& displayBackground() const noexcept                { return window.displayBackground; }
    Link& linkA() const noexcept                                            { return window.linkA; }
    Link& linkB() const noexcept                                            { return window.linkB; }
    BlackBox& knobFrame() const noexcept                                    { return window.knobFrame; }
    const juce::OwnedArray<juce::ImageComponent>& shadows() const noexcept  { return window.shadows; }
    const juce::OwnedArray<TrellisLabel>& captions() const noexcept         { return window.captions; }
    const juce::OwnedArray<TrellisLabel>& clickableCaptions() const noexcept { return window.clickableCaptions; }
    // This caption and the next come back as pointers with no null check here, unlike the parts
    // returned by reference.
    TrellisLabel* directCaption() const noexcept                            { return window.directCaption; }
    TrellisLabel* sidechainCaption() const noexcept                         { return window.sidechainCaption; }

    /** The panel's knob or button that edits a parameter; a missing one fails the test. */
    trellis::TrellisKnob& knobFor (const juce::AudioProcessorParameter* parameter) const
    {
        // Matches by address, not by name or value, and the first hit wins: with knobs bound to A,
        // B and B, asking for B returns the second knob. List entries are dereferenced unchecked,
        // so none may be null.
        for (auto* knob : window.knobList)
            if (knob->parameter == parameter)
                return *knob;

        // A reference return has no empty value to signal a miss, so the search ends in an
        // exception.
        throw std::runtime_error ("no knob for the parameter");
    }

    trellis::TrellisButton& buttonFor (const juce::AudioProcessorParameter* parameter) const
    {
        // Same identity search over the button list; a parameter edited by a knob is not found
        // here.
        for (auto* button : window.buttonList)
            if (button->parameter == parameter)
                return *button;

        throw std::runtime_error ("no button for the parameter");
    }

    // the gears
    GearsDisplay& gearsDisplay() const noexcept                             { return window.gearsDisplay; }
    juce::ImageComponent& gearsOverlay() const noexcept                     { return window.gearsOverlay; }

    // the options menu and the windows over the window
    const juce::PopupMenu& optionsMenu() const noexcept                     { return window.optionsMenu; }
    AboutWindow& aboutWindow() const noexcept                               { return window.aboutWindow; }
    trellis::NotificationWindow& notificationWindow() const noexcept        { return window.notificationWindow; }
    trellis::LoadingOverlay& loadingOverlay() const noexcept                { return window.loadingOverlay; }
};

// Inline lets several test sources include this header without duplicate definitions at link time.
inline PlinthVantaPluginWindow::TestAccess partsOf (PlinthVantaPluginWindow& window)
{
    // Aggregate initialisation binds the handle's reference to the caller's window, so TestAccess
    // needs no constructor.
    return { window };
}
