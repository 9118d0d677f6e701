#include "trellis/audio/XmlText.h"

#include <cstring>

std::unique_ptr<juce::XmlElement> XmlText::parse (const juce::String& text)
{
    if (! isValidUtf8 (text) || hasMoreTagsThan (text, maxTags) || hasInstructionInsideElement (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> XmlText::parseFile (const juce::File& file)
{
    if (file.isDirectory())
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    const auto text = in.readEntireStreamAsString();

    if (in.getStatus().failed())
        return {};

    return parse (text);
}

std::unique_ptr<juce::XmlElement> XmlText::parseBinary (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    return parse (juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, length)));
}

bool XmlText::isValidUtf8 (const juce::String& text)
{
    // Counted in bytes: stepping through the text by characters is what an invalid
    // sequence would lead past the end.
    const auto* bytes = text.toRawUTF8();
    return juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes));
}

bool XmlText::hasMoreTagsThan (const juce::String& text, int limit)
{
    auto count = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); )
        if (p.getAndAdvance() == '<' && ++count > limit)
            return true;

    return false;
}

bool XmlText::hasInstructionInsideElement (const juce::String& text)
{
    // Processing instructions before the outer element are skipped by the parser; inside
    // an element one that text follows makes it loop for ever.
    auto elementSeen = false;

    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        if (*p != '<')
            continue;

        if (p[1] == '?')
        {
            if (elementSeen)
                return true;
        }
        else if (p[1] != '!')
        {
            elementSeen = true;
        }
    }

    return false;
}
