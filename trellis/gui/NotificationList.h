#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace trellis
{

/** The rows of the notification window, 64 pixels each, in the order they were added. */
class NotificationList : public juce::Component
{
public:
    static constexpr int rowHeight = 64;

    /** One notification: type icon, bold title and body text; a click opens its link. */
    class NotificationEntry : public juce::Component
    {
    public:
        NotificationEntry();

        void setContent (const juce::String& title, const juce::String& message, const juce::String& link,
                         const juce::String& type);

        /** Whether a click opens something: only http and https links do. */
        bool hasLink() const;

        const juce::AttributedString& getText() const noexcept { return text; }
        const juce::String& getLink() const noexcept { return link; }
        const juce::Drawable* getIcon() const noexcept { return icon.get(); }
        /** Which picture the type chose: 0 download, 1 blank face, 2 newspaper. */
        int getIconKind() const noexcept { return iconKind; }

        bool isLast = true;
        bool hovered = false;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        juce::AttributedString text;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;
        int iconKind = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    NotificationList() = default;

    void addEntry (const juce::String& title, const juce::String& message, const juce::String& link,
                   const juce::String& type);
    void clearEntries();

    int getNumEntries() const noexcept { return entries.size(); }
    NotificationEntry* getEntry (int index) const noexcept { return entries[index]; }

    /** The rows follow the list's width. */
    void resized() override;

    /** The words that a type must contain for the download icon and for the blank face;
        any other type gets the newspaper. */
    static juce::String getUpdateTypeWord();
    static juce::String getQuietTypeWord();

private:
    juce::OwnedArray<NotificationEntry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};

} // namespace trellis
