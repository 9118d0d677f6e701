/*
 * Keeps a vertical stack of fixed-height notification rows and sizes itself to fit them.
 * addEntry() creates a row, places it and passes the texts to setContent(), which styles them,
 * stores the link and picks an icon from words in the type. The rows paint themselves and react to
 * the mouse on their own. Each row draws a separator unless it is flagged as last, so adding a row
 * also updates the one before it.
 */
#include "trellis/gui/NotificationList.h"

#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/gui/DesktopLauncher.h"
#include "trellis/gui/ProductArtwork.h"
#include "trellis/gui/TrellisLookAndFeel.h"

namespace trellis
{
namespace
{
const juce::Colour textColour { 0xff202020 };

/** A news file could carry texts of any length; a row shows three lines of them. */
constexpr int maximumShownLength = 500;

juce::String shortened (const juce::String& text)
{
    // A text of exactly 500 characters passes whole; a longer one is cut to 500 and gains one
    // closing character.
    if (text.length() <= maximumShownLength)
        return text;

    return text.substring (0, maximumShownLength) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

constexpr char updateTypeWord[] = "update";
constexpr char quietTypeWord[] = "status";
// Holds both words to six characters plus the terminating zero, so a change of length fails to
// compile.
static_assert (sizeof (updateTypeWord) == 7 && sizeof (quietTypeWord) == 7);
} // namespace

juce::String NotificationList::getUpdateTypeWord() { return TRELLIS_PROTECTED_LITERAL (updateTypeWord); }
juce::String NotificationList::getQuietTypeWord() { return TRELLIS_PROTECTED_LITERAL (quietTypeWord); }

NotificationList::NotificationEntry::NotificationEntry()
{
    text.setLineSpacing (0.0f);
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
}

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& message,
                                                       const juce::String& newLink, const juce::String& type)
{
    // append() adds to what is there, so a row that is filled again must be emptied first.
    text.clear();
    // The text is laid out outside any look-and-feel, so it names the embedded faces itself.
    text.append (shortened (title) + "\n", juce::Font (TrellisLookAndFeel::getBoldTypeface()).withHeight (14.0f));
    text.append (shortened (message) + "\n", juce::Font (TrellisLookAndFeel::getRegularTypeface()).withHeight (14.0f));
    // Without a range the colour applies to the text present at this moment, so this has to follow
    // both appends.
    text.setColour (textColour);
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);

    link = newLink;
    setMouseCursor (hasLink() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // The match is case-sensitive and may fall anywhere in the type. The update word is tested
    // first, so a type holding both words gets kind 0.
    if (type.contains (getUpdateTypeWord()))
        iconKind = 0;
    else if (type.contains (getQuietTypeWord()))
        iconKind = 1;
    else
        iconKind = 2;

    const auto& artwork = productArtwork();
    // iconKind is the index into this array, so its order must match the numbers chosen above.
    const EmbeddedFile* const pictures[] = { &artwork.updateIcon, &artwork.quietIcon, &artwork.newsIcon };

    // Assigning destroys the former drawable, which leaves its parent as it is deleted, so
    // refilling a row does not stack icons.
    icon = juce::Drawable::createFromImageData (pictures[iconKind]->data, (size_t) pictures[iconKind]->size);

    if (icon != nullptr)
    {
        icon->replaceColour (juce::Colours::black, textColour);
        // Otherwise the icon would take the presses and hovering meant for the row beneath it.
        icon->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*icon);
        icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
    }

    repaint();
}

bool NotificationList::NotificationEntry::hasLink() const
{
    return DesktopLauncher::isWebAddress (link);
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    // Links come from the news file: anything but a web address ("#" for the
    // placeholders, file:, javascript:, a bare path) is never handed to the system.
    if (hasLink())
        DesktopLauncher::get().openWebAddress (link);
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (hovered)
    {
        const auto highlight = getLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId);
        // Moves a colour channel about 7.4 percent of its distance towards 255: 200 becomes 255 -
        // 55 * 0.9259259, stored as 204.
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) * 0.9259259f); };

        g.setColour (juce::Colour (lighten (highlight.getRed()), lighten (highlight.getGreen()),
                                   lighten (highlight.getBlue()), (juce::uint8) 242));
        // The highlight stops 6 pixels above the bottom edge and the separator lies at 3, so the
        // two do not touch.
        g.fillRoundedRectangle (0.0f, 0.0f, width, height - 6.0f, 7.0f);
    }

    text.draw (g, { 26.0f, 4.0f, width - 30.0f, height - 6.0f });

    if (! isLast)
    {
        g.setColour (textColour);
        g.drawLine (0.0f, height - 3.0f, width, height - 3.0f);
    }
}

void NotificationList::addEntry (const juce::String& title, const juce::String& message, const juce::String& link,
                                 const juce::String& type)
{
    // getLast() gives null on an empty list, so the first row has no predecessor to update.
    if (auto* previous = entries.getLast())
    {
        previous->isLast = false;
        previous->repaint();
    }

    auto* entry = entries.add (std::make_unique<NotificationEntry>());
    addAndMakeVisible (*entry);
    // The new row is already counted, hence the - 1: the third row starts at 2 * 64 = 128.
    entry->setBounds (0, (entries.size() - 1) * rowHeight, getWidth(), rowHeight);
    entry->setContent (title, message, link, type);
    setSize (getWidth(), entries.size() * rowHeight);
}

void NotificationList::clearEntries()
{
    entries.clear();
    setSize (getWidth(), 0);
}

void NotificationList::resized()
{
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setBounds (0, i * rowHeight, getWidth(), rowHeight);
}

} // namespace trellis
