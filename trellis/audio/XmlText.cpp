#include "trellis/audio/XmlText.h"

#include <cstring>

std::unique_ptr<juce::XmlElement> XmlText::parse (const juce::String& text)
{
    if (! isValidUtf8 (text) || hasMoreTagsThan (text, maxTags) || hasInstructionInsideElement (text)
         || ! hasOnlyKnownReferences (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> XmlText::parseComplete (const juce::String& text)
{
    auto element = parse (text);

    if (element == nullptr || ! isOneCompleteElement (text))
        return {};

    return element;
}

std::unique_ptr<juce::XmlElement> XmlText::parseBinary (const void* data, int sizeInBytes, size_t maxTextBytes)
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

    const auto textBytes = (size_t) juce::jmin (sizeInBytes - 8, length);

    // the framework's text would stop at a zero byte, which would cut the document there
    if (textBytes > maxTextBytes || std::memchr (bytes + 8, 0, textBytes) != nullptr)
        return {};

    return parseComplete (juce::String::fromUTF8 (bytes + 8, (int) textBytes));
}

namespace
{
/** Walks the markup of a text that the framework's parser has read, to tell whether it
    holds a whole element: the parser does not say when it ran out of text. */
class ElementScanner
{
public:
    explicit ElementScanner (const char* text) : p (text) {}

    bool isOneCompleteElement()
    {
        if (! skipMarkupAroundElement (true) || *p != '<' || p[1] == '/' || p[1] == '!')
            return false;

        const auto root = skipTag();

        if (root == Tag::cut)
            return false;

        for (auto depth = root == Tag::opened ? 1 : 0; depth > 0;)
        {
            // character data up to the next markup
            p = std::strchr (p, '<');

            if (p == nullptr)
                return false;

            if (startsWith ("</"))
            {
                if (! skipPast (">"))
                    return false;

                --depth;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                const auto tag = skipTag();

                if (tag == Tag::cut)
                    return false;

                if (tag == Tag::opened)
                    ++depth;
            }
        }

        return skipMarkupAroundElement (false) && *p == 0;
    }

private:
    enum class Tag { cut, opened, closed };

    bool startsWith (const char* s) const { return std::strncmp (p, s, std::strlen (s)) == 0; }

    bool skipPast (const char* s)
    {
        const auto* found = std::strstr (p, s);

        if (found == nullptr)
            return false;

        p = found + std::strlen (s);
        return true;
    }

    /** A start tag, its quoted values included; p is on its '<'. */
    Tag skipTag()
    {
        for (++p;; ++p)
        {
            if (*p == 0)
                return Tag::cut;

            if (*p == '"' || *p == '\'')
            {
                p = std::strchr (p + 1, *p);

                if (p == nullptr)
                    return Tag::cut;
            }
            else if (*p == '/' && p[1] == '>')
            {
                p += 2;
                return Tag::closed;
            }
            else if (*p == '>')
            {
                ++p;
                return Tag::opened;
            }
        }
    }

    /** Blanks, comments and processing instructions, and before the element also the
        declaration (an instruction) and a document type, whose brackets nest. */
    bool skipMarkupAroundElement (bool beforeElement)
    {
        for (;;)
        {
            while (juce::CharacterFunctions::isWhitespace (*p))
                ++p;

            if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (beforeElement && startsWith ("<!DOCTYPE"))
            {
                p += 9;

                for (int open = 1; open > 0; ++p)
                {
                    if (*p == 0)
                        return false;

                    open += *p == '<' ? 1 : (*p == '>' ? -1 : 0);
                }
            }
            else
            {
                return true;
            }
        }
    }

    const char* p;
};
} // namespace

bool XmlText::isOneCompleteElement (const juce::String& text)
{
    return ElementScanner (text.toRawUTF8()).isOneCompleteElement();
}

bool XmlText::isValidUtf8 (const juce::String& text)
{
    // Strict UTF-8, counted in bytes: stepping through the text by characters is what an
    // invalid sequence would lead past the end, and an overlong form would decode to a
    // '<' or '&' that the byte checks below never saw.
    const auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8());

    while (*p != 0)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int continuations;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       continuations = 1;
        else if (lead == 0xe0)                  { continuations = 2; low = 0xa0; }
        else if (lead == 0xed)                  { continuations = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  continuations = 2;
        else if (lead == 0xf0)                  { continuations = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  continuations = 3;
        else if (lead == 0xf4)                  { continuations = 3; high = 0x8f; }
        else                                    return false;

        for (int i = 0; i < continuations; ++i, ++p)
        {
            if (*p < low || *p > high)
                return false;

            low = 0x80;
            high = 0xbf;
        }
    }

    return true;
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

bool XmlText::hasOnlyKnownReferences (const juce::String& text)
{
    for (const auto* p = std::strchr (text.toRawUTF8(), '&'); p != nullptr; p = std::strchr (p, '&'))
    {
        ++p;

        if (*p != '#')
        {
            auto named = false;

            for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
                named = named || juce::CharPointer_UTF8 (p).compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0;

            if (! named)
                return false;

            continue;
        }

        ++p;
        const auto hex = *p == 'x' || *p == 'X';

        if (hex)
            ++p;

        juce::int64 code = 0;
        auto digits = 0;

        for (; *p != ';'; ++p)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                   : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (digit < 0 || ++digits > 8)
                return false;

            code = code * (hex ? 16 : 10) + digit;
        }

        if (digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }

    return true;
}

double XmlText::readDouble (const juce::String& text)
{
    // The framework's reader gathers an exponent's digits in an int, which overflows: an
    // exponent longer than any double needs is shortened to one that still over- or
    // underflows, which reads the same.
    auto digits = text.toStdString();

    for (size_t i = 0; i < digits.size(); ++i)
    {
        if (digits[i] != 'e' && digits[i] != 'E')
            continue;

        auto start = i + 1;

        if (start < digits.size() && (digits[start] == '+' || digits[start] == '-'))
            ++start;

        while (start < digits.size() && digits[start] == '0')
            ++start;

        auto end = start;

        while (end < digits.size() && digits[end] >= '0' && digits[end] <= '9')
            ++end;

        if (end - start > 6)
            digits.replace (start, end - start, "999999");
    }

    return juce::String (digits).getDoubleValue();
}

int XmlText::readInt (const juce::String& text)
{
    // The framework's rule (leading blanks, a sign, the digits that follow, wrapping at
    // 32 bits) without its overflowing negation.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (negative)
        ++p;

    juce::uint32 value = 0;

    for (auto c = p.getAndAdvance(); c >= '0' && c <= '9'; c = p.getAndAdvance())
        value = value * 10u + (juce::uint32) (c - '0');

    return (int) (negative ? 0u - value : value);
}
