// The window's top bar: the maker logo and title, the preset bar and the Bypass button.

#include "plugin/editor/PlinthVantaPluginWindow.h"

#include "plugin/PlinthVantaProcessor.h"

#include <PlinthVantaArtwork.h>

namespace
{
const juce::Colour titleColour (0xffd2d2d2);
const juce::Colour topBoxFillColour (0xff232323);
const juce::Colour topBoxOutlineColour (0xff0a0a0b);
const juce::Colour topBoxEdgeColour (0xb2333535);

juce::Image decodeImage (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

void styleTopBox (trellis::TrellisTopBox& box)
{
    box.fillColour = topBoxFillColour;
    box.outerOutlineColour = topBoxOutlineColour;
    box.innerOutlineColour = topBoxEdgeColour;
    box.repaint();
}
} // namespace

void PlinthVantaPluginWindow::loadTopBarImages()
{
    // the dimmer drawing of each pair is the normal image, the brighter one the pressed one;
    // Bypass is dark while bypassed and bright while the effect runs
    prevNormalImage = decodeImage (PlinthVantaArtwork::prev_off_2x_png, PlinthVantaArtwork::prev_off_2x_pngSize);
    prevPressedImage = decodeImage (PlinthVantaArtwork::prev_on_2x_png, PlinthVantaArtwork::prev_on_2x_pngSize);
    nextNormalImage = decodeImage (PlinthVantaArtwork::next_off_2x_png, PlinthVantaArtwork::next_off_2x_pngSize);
    nextPressedImage = decodeImage (PlinthVantaArtwork::next_on_2x_png, PlinthVantaArtwork::next_on_2x_pngSize);
    bellNormalImage = decodeImage (PlinthVantaArtwork::bell_off_2x_png, PlinthVantaArtwork::bell_off_2x_pngSize);
    bellPressedImage = decodeImage (PlinthVantaArtwork::bell_on_2x_png, PlinthVantaArtwork::bell_on_2x_pngSize);
    bypassNormalImage = decodeImage (PlinthVantaArtwork::bypass_off_2x_png, PlinthVantaArtwork::bypass_off_2x_pngSize);
    bypassToggledImage = decodeImage (PlinthVantaArtwork::bypass_on_2x_png, PlinthVantaArtwork::bypass_on_2x_pngSize);
}

void PlinthVantaPluginWindow::buildTopBar()
{
    // the panel refills both lists right after
    knobList.clear();
    buttonList.clear();

    background.setImage (processor->imageStore->backgroundImage, juce::RectanglePlacement::stretchToFit);
    background.setBounds (0, 0, getWidth(), getHeight());
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    logo = juce::Drawable::createFromImageData (PlinthVantaArtwork::brightmosslogo_svg,
                                                (size_t) PlinthVantaArtwork::brightmosslogo_svgSize);

    if (logo != nullptr)
    {
        logo->replaceColour (juce::Colours::black, titleColour);
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*logo);
        logo->setTransformToFit ({ 5.0f, 5.0f, 35.0f, 35.0f }, juce::RectanglePlacement::centred);
    }

    // the look-and-feel gives this name the title font
    titleLabel.setName ("pluginName");
    titleLabel.setText ("VANTA", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::left);
    titleLabel.setColour (juce::Label::textColourId, titleColour);
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setBounds (39, -1, 150, 46);
    addAndMakeVisible (titleLabel);

    styleTopBox (presetFrame);
    presetFrame.setBounds (139, 9, 238, 29);
    addAndMakeVisible (presetFrame);

    const auto placeTopButton = [this] (trellis::TrellisButton& button, const juce::Image& normal, const juce::Image& pressed,
                                        int x, int y, const juce::String& title, std::function<void()> onClick)
    {
        button.setupImages (normal, pressed, x, y, this);
        addAndMakeVisible (button);
        button.setImageScale (2);
        button.setTitle (title);
        button.onClick = std::move (onClick);
    };

    placeTopButton (prevButton, prevNormalImage, prevPressedImage, 141, 10, "Prev Preset", [this] { onPrevPresetClicked(); });
    placeTopButton (nextButton, nextNormalImage, nextPressedImage, 141, 24, "Next Preset", [this] { onNextPresetClicked(); });

    presetBox.setBounds (nextButton.getRight(), 10, 118, 25);
    presetBox.setTitle ("Preset Box");
    presetBox.addChangeListener (this);
    addAndMakeVisible (presetBox);
    presetBox.setCurrentPreset (processor->getCurrentPresetPath(), false, false);

    styleTopBox (buttonFrame);
    buttonFrame.setBounds (379, 9, 92, 29);
    addAndMakeVisible (buttonFrame);

    // the window's timer keeps the bell lit while the notification window is open
    placeTopButton (notificationsButton, bellNormalImage, bellPressedImage, 384, 13, "Notifications", [this] { showNotifications(); });
    notificationsButton.setClickingTogglesState (true);

    notificationBadge.setBounds (notificationsButton.getX() + 12, notificationsButton.getY() - 3, 10, 20);
    addAndMakeVisible (notificationBadge);
    notificationBadge.setAmount (processor->notifications.hasNewNotification());

    notificationWindow.setAnchor (notificationsButton.getX() + 19, notificationsButton.getY() + 3);

    // Bypass heads the button list; it is locked for good, so neither the randomizer nor a
    // preset changes it, and it shows no lock mark
    bypassButton.attachParameter (processor->bypass, bypassNormalImage, bypassToggledImage, 444, 13);
    addAndMakeVisible (bypassButton);
    buttonList.add (&bypassButton);
    bypassButton.addListeners (this, this);
    bypassButton.setImageScale (2);
    bypassButton.setTitle ("Bypass");
    bypassButton.lockable = false;
    bypassButton.locked = true;
    bypassButton.lockIndicator.setVisible (false);
}

void PlinthVantaPluginWindow::onPrevPresetClicked()
{
    presetBox.selectPrevious();
}

void PlinthVantaPluginWindow::onNextPresetClicked()
{
    presetBox.selectNext();
}

void PlinthVantaPluginWindow::showNotifications()
{
    // the feed copies the items and lowers the "new" flag under the news object's lock
    trellis::PluginNotificationsFeed feed (processor->notifications);
    notificationWindow.showNews (windowSettings, feed, notificationBadge);
}
