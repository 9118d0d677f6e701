// The window's options menu, which the top bar's Options button opens: the animation and
// side-chain switches, the clipboard, notifications, the left-handed mouse, GPU drawing,
// brightness and contrast, the window size, the web page and the About window. Every item
// carries its own action; the menu is rebuilt before each showing.

#include "plugin/editor/PlinthVantaPluginWindow.h"

#include "plugin/PlinthVantaConstants.h"
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "trellis/audio/MakerSettingsKeys.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/gui/DesktopLauncher.h"

#include <PlinthVantaArtwork.h>

namespace
{
/** The brightness and contrast steps the menu offers, from darker to brighter. */
struct AdjustmentStep
{
    const char* label;
    float value;
};

constexpr AdjustmentStep adjustmentSteps[] {
    { "-30%", -0.30f }, { "-25%", -0.25f }, { "-20%", -0.20f }, { "-15%", -0.15f }, { "-10%", -0.10f },
    { "-5%", -0.05f },  { "0%", 0.0f },     { "+5%", 0.05f },   { "+10%", 0.10f },  { "+15%", 0.15f },
    { "+20%", 0.20f },  { "+25%", 0.25f },  { "+30%", 0.30f },
};

juce::PopupMenu::Item menuItem (const juce::String& text, bool ticked, std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    item.setTicked (ticked);
    item.setAction (std::move (action));
    return item;
}
} // namespace

void PlinthVantaPluginWindow::showOptionsMenu()
{
    buildOptionsMenu();
    optionsMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton));
}

void PlinthVantaPluginWindow::buildOptionsMenu()
{
    // refilled on every showing; the look-and-feel set once by the constructor stays
    optionsMenu.clear();

    juce::PopupMenu globalSettings;
    globalSettings.addItem (menuItem (TRELLIS_PROTECTED_LITERAL ("Animation"), processor->animation.load(),
                                      [this] { toggleAnimation(); }));
    globalSettings.addItem (menuItem (TRELLIS_PROTECTED_LITERAL ("Sidechain"), ! processor->disableSidechain.load(),
                                      [this] { toggleSidechain(); }));

    optionsMenu.addSubMenu ("Global Settings", std::move (globalSettings), true,
                            menuIcon (PlinthVantaArtwork::gear_svg, PlinthVantaArtwork::gear_svgSize));
    optionsMenu.addSeparator();

    juce::PopupMenu clipboard;
    clipboard.addItem (TRELLIS_PROTECTED_LITERAL ("Copy to Clipboard"), [this] { processor->copyPresetToClipboard(); });
    clipboard.addItem (TRELLIS_PROTECTED_LITERAL ("Paste from Clipboard"), [this] { processor->pastePresetFromClipboard(); });
    optionsMenu.addSubMenu (TRELLIS_PROTECTED_LITERAL ("Clipboard Actions"), std::move (clipboard));
    optionsMenu.addSeparator();

    // another instance, or another of the maker's plug-ins, may have changed these
    windowSettings.reloadMakerSettings();

    const auto notificationsOn = windowSettings.getMakerBool (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::notifications), true);
    optionsMenu.addItem (menuItem (TRELLIS_PROTECTED_LITERAL ("Notifications"), notificationsOn,
                                   [this, notificationsOn] { toggleNotifications (notificationsOn); }));
    optionsMenu.addItem (menuItem (TRELLIS_PROTECTED_LITERAL ("Swap Mouse Buttons"), processor->editorPreferences.leftHandedMouse,
                                   [this] { toggleLeftHandedMouse(); }));
    optionsMenu.addSeparator();

    // the tick follows the file; the renderer changes only when the item is chosen
    processor->editorPreferences.accelerateGui = windowSettings.getMakerBool (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::accelerateGui), false);
    optionsMenu.addItem (menuItem (TRELLIS_PROTECTED_LITERAL ("GPU Acceleration"), processor->editorPreferences.accelerateGui,
                                   [this] { toggleGpuAcceleration(); }));

    // a value read from the settings file that is none of the steps ticks no step
    juce::PopupMenu brightnessSteps, contrastSteps;

    for (const auto& step : adjustmentSteps)
    {
        const auto value = step.value;
        brightnessSteps.addItem (menuItem (step.label, processor->editorPreferences.brightness == value, [this, value] { setBrightnessFromMenu (value); }));
        contrastSteps.addItem (menuItem (step.label, processor->editorPreferences.contrast == value, [this, value] { setContrastFromMenu (value); }));
    }

    juce::PopupMenu adjustments;
    adjustments.addSubMenu (TRELLIS_PROTECTED_LITERAL ("Brightness"), std::move (brightnessSteps));
    adjustments.addSubMenu (TRELLIS_PROTECTED_LITERAL ("Contrast"), std::move (contrastSteps));
    adjustments.addSeparator();
    adjustments.addItem ("Reset", [this] { resetBrightnessContrast(); });
    optionsMenu.addSubMenu (TRELLIS_PROTECTED_LITERAL ("Image Adjustments"), std::move (adjustments));

    // the three ranges meet without overlapping: at most one size is ticked
    const auto size = processor->editorPreferences.windowSize;
    juce::PopupMenu sizes;
    sizes.addItem (menuItem (TRELLIS_PROTECTED_LITERAL ("Small"), size >= 0.5 && size < 0.99,
                             [this] { setWindowScaleFromMenu (0.75); }));
    sizes.addItem (menuItem (TRELLIS_PROTECTED_LITERAL ("Standard"), size >= 0.99 && size <= 1.01,
                             [this] { setWindowScaleFromMenu (1.0); }));
    sizes.addItem (menuItem (TRELLIS_PROTECTED_LITERAL ("Big"), size > 1.01 && size <= 2.0,
                             [this] { setWindowScaleFromMenu (1.25); }));
    optionsMenu.addSubMenu (TRELLIS_PROTECTED_LITERAL ("Window Size"), std::move (sizes));
    optionsMenu.addSeparator();

    optionsMenu.addItem (TRELLIS_PROTECTED_LITERAL ("Visit Website"), [this] { openWebPageFromMenu(); });
    optionsMenu.addItem (TRELLIS_PROTECTED_LITERAL ("About"), [this] { showAboutFromMenu(); });
}

void PlinthVantaPluginWindow::toggleAnimation()
{
    const auto animate = ! processor->animation.load();
    processor->animation.store (animate);
    processor->saveGuiSettings();
    animateGears (animate);
}

void PlinthVantaPluginWindow::toggleSidechain()
{
    // the audio thread reads the switch at its next block
    processor->disableSidechain.store (! processor->disableSidechain.load());
    processor->saveGuiSettings();
}

void PlinthVantaPluginWindow::toggleNotifications (bool tickShown)
{
    // the news check of the next instance and the next opening of the notification window
    // read the same key
    windowSettings.reloadMakerSettings();
    windowSettings.setMakerInt (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::notifications), tickShown ? 0 : 1);
    windowSettings.saveMakerSettings();
}

void PlinthVantaPluginWindow::toggleLeftHandedMouse()
{
    windowSettings.reloadMakerSettings();
    processor->editorPreferences.leftHandedMouse = ! processor->editorPreferences.leftHandedMouse;
    windowSettings.setMakerInt (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::leftHandedMouse), processor->editorPreferences.leftHandedMouse ? 1 : 0);
    windowSettings.saveMakerSettings();

    // the parameter controls swap their buttons at once; the top bar's push buttons and the
    // oscillator display keep theirs
    for (auto* knob : knobList)
        knob->leftHanded = processor->editorPreferences.leftHandedMouse;

    for (auto* button : buttonList)
        button->leftHanded = processor->editorPreferences.leftHandedMouse;
}

void PlinthVantaPluginWindow::toggleGpuAcceleration()
{
    processor->editorPreferences.accelerateGui = ! processor->editorPreferences.accelerateGui;
    windowSettings.reloadMakerSettings();
    windowSettings.setMakerInt (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::accelerateGui), processor->editorPreferences.accelerateGui ? 1 : 0);
    windowSettings.saveMakerSettings();
    setGpuRendering (processor->editorPreferences.accelerateGui);
}

void PlinthVantaPluginWindow::setBrightnessFromMenu (float value)
{
    processor->editorPreferences.brightness = value;
    processor->saveGuiSettings();
    refreshImages();
}

void PlinthVantaPluginWindow::setContrastFromMenu (float value)
{
    processor->editorPreferences.contrast = value;
    processor->saveGuiSettings();
    refreshImages();
}

void PlinthVantaPluginWindow::resetBrightnessContrast()
{
    processor->editorPreferences.brightness = 0.0f;
    processor->editorPreferences.contrast = 0.0f;
    processor->saveGuiSettings();
    refreshImages();
}

void PlinthVantaPluginWindow::setWindowScaleFromMenu (double value)
{
    // the editor's resized turns the new width back into the scale
    processor->editorPreferences.windowSize = value;
    editor->setBounds (editor->getX(), editor->getY(), (int) (value * PlinthVantaEditor::logicalWidth),
                       (int) (value * PlinthVantaEditor::logicalHeight));
    processor->saveGuiSettings();
}

void PlinthVantaPluginWindow::openWebPageFromMenu()
{
    // a browser that fails to start is not worth a message
    trellis::DesktopLauncher::get().openWebAddress (PlinthVantaConstants::webPageAddress);
}

void PlinthVantaPluginWindow::showAboutFromMenu()
{
    aboutWindow.showAbout();
}
