// The window's top bar: the maker logo and title with the social-link menu, the preset
// bar (previous, next, the preset box, save, delete, the randomizer), and the
// Notifications, Options and Bypass buttons. The options menu has a file of its own.

#include "plugin/editor/PlinthVantaPluginWindow.h"

#include "plugin/PlinthVantaProcessor.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/gui/DesktopLauncher.h"
#include "trellis/gui/FileTrash.h"
#include "trellis/gui/MessageBoxes.h"
#include "trellis/gui/ParameterGesture.h"
#include "trellis/gui/SharedData.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <cmath>

#include <PlinthVantaArtwork.h>

namespace
{
const juce::Colour titleColour (0xffd2d2d2);
const juce::Colour topBoxFillColour (0xff232323);
const juce::Colour topBoxOutlineColour (0xff0a0a0b);
const juce::Colour topBoxEdgeColour (0xb2333535);

void styleTopBox (trellis::TrellisTopBox& box)
{
    box.fillColour = topBoxFillColour;
    box.outerOutlineColour = topBoxOutlineColour;
    box.innerOutlineColour = topBoxEdgeColour;
    box.repaint();
}
} // namespace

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

    titleButton.setupImages ({}, {}, 0, 0, this);
    titleButton.setBounds (0, 0, titleLabel.getWidth() + 35, 46);
    titleButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    titleButton.setTitle ("Brightmoss");
    titleButton.onClick = [this] { showSocialMenu(); };
    addAndMakeVisible (titleButton);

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

    const auto boxRight = presetBox.getRight();
    placeTopButton (saveButton, saveNormalImage, savePressedImage, boxRight + 1, 10, "Save Preset", [this] { savePreset(); });
    placeTopButton (deleteButton, deleteNormalImage, deletePressedImage, boxRight + 33, 10, "Delete Preset", [this] { deletePreset(); });
    placeTopButton (randomizerButton, randomNormalImage, randomPressedImage, boxRight + 65, 10, "Randomizer",
                    [this] { randomizeParameters(); });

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

    placeTopButton (optionsButton, moreNormalImage, morePressedImage, 414, 13, "Options", [this] { showOptionsMenu(); });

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

    // refilled on every build, so a new brightness does not double it
    socialMenu.clear();

    const auto addLink = [this] (const juce::String& text, const char* svg, int size, const juce::String& address)
    {
        juce::PopupMenu::Item item (text);
        item.setImage (menuIcon (svg, size));
        item.setAction ([this, address] { openSocialLink (address); });
        socialMenu.addItem (std::move (item));
    };

    addLink ("brightmoss.example", PlinthVantaArtwork::brightmosslogo_svg, PlinthVantaArtwork::brightmosslogo_svgSize,
             "https://www.brightmoss.example");
    socialMenu.addSeparator();
    addLink ("Join our Discord server", PlinthVantaArtwork::discord_svg, PlinthVantaArtwork::discord_svgSize,
             "https://discord.gg/brightmoss");
    addLink ("Follow us on Instagram", PlinthVantaArtwork::instagram_svg, PlinthVantaArtwork::instagram_svgSize,
             "https://www.instagram.com/brightmoss");
    addLink ("Follow us on Bluesky", PlinthVantaArtwork::bluesky_svg, PlinthVantaArtwork::bluesky_svgSize,
             "https://bsky.app/profile/brightmoss.example");
    addLink ("Follow us on Facebook", PlinthVantaArtwork::facebook_svg, PlinthVantaArtwork::facebook_svgSize,
             "https://www.facebook.com/brightmoss");
    addLink ("Watch us on Youtube", PlinthVantaArtwork::youtube_svg, PlinthVantaArtwork::youtube_svgSize,
             "https://www.youtube.com/@brightmoss");
}

void PlinthVantaPluginWindow::showSocialMenu()
{
    socialMenu.setLookAndFeel (processor->lookAndFeel.get());
    socialMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&titleButton).withStandardItemHeight (24));
}

void PlinthVantaPluginWindow::openSocialLink (const juce::String& address)
{
    // a browser that fails to start is not worth a message
    trellis::DesktopLauncher::get().openWebAddress (address);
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

//==============================================================================
namespace
{
/** A path the box listed, as a file; nothing for an empty or relative text. */
juce::File fileFor (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

void PlinthVantaPluginWindow::savePreset()
{
    // Init and an unlisted file leave the box with no path, so nothing is offered for overwriting
    const auto current = presetBox.getSelectedPath();
    const auto currentFile = fileFor (current);
    const auto fileName = currentFile == juce::File() ? juce::String() : currentFile.getFileName();

    // with no name to offer, the dialog starts in the user's folder itself rather than
    // proposing a file named after that folder
    const juce::File saveFolder (windowSettings.getPresetsFolder().getFullPathName() + TRELLIS_PROTECTED_LITERAL ("/User/"));
    const auto proposal = fileName.isEmpty() ? saveFolder : saveFolder.getChildFile (fileName);

    // the shipped presets are never offered for overwriting: a copy goes to the user's folder
    const juce::String factoryWord = TRELLIS_PROTECTED_LITERAL ("factory");
    const auto mayOverwrite = factoryWord.isNotEmpty()
                              && ! current.toLowerCase().contains (factoryWord.toLowerCase())
                              && currentFile.existsAsFile();

    if (! mayOverwrite)
        saveFolder.createDirectory();

    const auto start = mayOverwrite ? currentFile : proposal;

    // the pending dialog is a member: its completion never runs once the window is gone
    saveDialog = trellis::FileDialogs::get().askForFileToSave (TRELLIS_PROTECTED_LITERAL ("Save Preset"), start,
                                                                TRELLIS_PROTECTED_LITERAL ("*.brp"),
                                                                [this] (const juce::File& chosen) { savePresetChosen (chosen); });
}

void PlinthVantaPluginWindow::savePresetChosen (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return;

    const auto error = processor->savePresetFile (file);

    if (error.isNotEmpty())
    {
        trellis::MessageBoxes::get().showError (this, TRELLIS_PROTECTED_LITERAL ("Could not save preset"), error);
        return;
    }

    // shows and selects the new file without loading it again
    presetBox.setCurrentPreset (path, false, true);
    processor->setCurrentPresetPath (path);
}

void PlinthVantaPluginWindow::deletePreset()
{
    const auto path = presetBox.getSelectedPath();
    const auto file = fileFor (path);
    const auto name = file == juce::File() ? juce::String() : file.getFileNameWithoutExtension();

    const juce::String question = TRELLIS_PROTECTED_LITERAL ("Do you want to delete the preset ");
    trellis::MessageBoxes::get().askOkCancel (this, TRELLIS_PROTECTED_LITERAL ("Delete Preset"), question + name + "?",
                                              [this, path] (int result) { deletePresetConfirmed (result, path); });
}

void PlinthVantaPluginWindow::deletePresetConfirmed (int result, const juce::String& namedPath)
{
    if (result == 0)
        return;

    const auto file = fileFor (namedPath);

    if (file != juce::File())
    {
        const auto trashed = trellis::FileTrash::get().moveToTrash (file);

        // the file stays where it is; the user hears why
        if (trashed.outcome == trellis::FileTrash::Outcome::failed)
            trellis::MessageBoxes::get().showError (this, TRELLIS_PROTECTED_LITERAL ("Delete Preset"), trashed.error);
    }

    const auto current = fileFor (presetBox.getSelectedPath());
    const auto shownName = presetBox.getLabel().getText();

    // the list follows a second later; until then the box holds no current number
    presetBox.rebuildMenu (true);

    if (current.existsAsFile())
    {
        // not the deleted file (it was made current while the question was open, or the
        // trash refused it): it stays current
        presetBox.setCurrentPreset (current.getFullPathName(), false, false);
    }
    else
    {
        // A deleted preset is current nowhere, as for Init: Save does not offer its file
        // again, Prev and Next start from the first preset. With none current before
        // (Init, or a file the box does not list), the box keeps showing its name.
        presetBox.clearCurrentPreset();

        if (current == juce::File())
            presetBox.setCurrentPreset (shownName, true, false);
    }

    // nor does the processor name it, in the session or the next editor
    if (const auto processorPreset = fileFor (processor->getCurrentPresetPath());
        processorPreset == file && file != juce::File() && ! file.existsAsFile())
        processor->setCurrentPresetPath ({});
}

//==============================================================================
void PlinthVantaPluginWindow::randomizeParameters()
{
    // Every value goes through its parameter inside a gesture, so the audio, the display
    // and the host agree; a control that does not change sends nothing.
    const auto write = [] (juce::AudioProcessorParameter& parameter, float normalised)
    {
        if (parameter.getValue() != normalised)
            trellis::setValueInGesture (parameter, normalised);
    };

    for (auto* knob : knobList)
    {
        if (knob->locked)
            continue;

        // whole hundredths from 0.00 to 0.99; the slider then applies its own steps (a
        // synced rate lands on a tempo division)
        const auto v = std::floor (random.nextFloat() * 100.0f) / 100.0f;
        knob->setValue ((double) v, juce::dontSendNotification);

        if (! knob->showNameWhenIdle)
            knob->updateLabelText();

        if (auto* parameter = knob->parameter)
            write (*parameter, (float) knob->getValue());
    }

    if (! lfoDisplay.isLocked())
    {
        auto* wave = processor->lfoWave;
        const auto choice = random.nextInt (juce::jmax (1, wave->getNumSteps()));
        const auto& range = wave->getNormalisableRange();
        write (*wave, range.convertTo0to1 (range.snapToLegalValue ((float) choice)));
    }

    // the button handler writes each changed state inside a gesture
    for (auto* button : buttonList)
        if (! button->locked)
            button->setToggleState (random.nextBool(), juce::sendNotificationSync);

    resyncControls();
    showLfoDisplayState (false);
}

