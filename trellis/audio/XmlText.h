#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parsing of XML from outside the program: settings files, preset files, clipboard text
    and host state. Nothing this program writes holds more than an element or two, and the
    text is checked before it reaches the framework's parser for the forms that parser
    cannot survive (external entities are never read either: the text is parsed as text,
    not from a file):
    - deep nesting: the parser descends once per level and overflows the stack of
      whichever thread reads the text. Every level needs a '<' of its own, so a text with
      more than maxTags of them is refused;
    - a processing instruction inside an element, on which the parser loops for ever when
      text follows it;
    - references other than the five predefined entities and numeric character references
      ("&#...;") of digits and a semicolon that name a character: the parser reads past
      the end of a text that stops inside a numeric one, parses the expansion of other
      ones as elements, and writes what a numeric one names into the text unchecked;
    - byte sequences that are not strict UTF-8 (clipboard text and host state arrive
      undecoded): the framework's text handling steps over the end of an invalid last
      sequence, and decodes overlong forms to markup characters.
*/
class XmlText
{
public:
    static constexpr int maxTags = 256;

    /** The longest text of a host state that is read. A state is a few hundred bytes and its
        preset path; the longest path a system gives (a Windows path of 32,767 UTF-16
        units) takes up to 256 KiB when every unit is written as an 8-byte character
        reference. The bound is that and room for the rest. The framework's parser pools
        every attribute name it reads, at a cost that grows with the square of their
        number, so a text past this is refused before it is parsed. */
    static constexpr size_t maxStateTextBytes = 320 * 1024;

    /** The document's outer element, or null when the text does not parse. The framework's
        parser forgives a text that stops after a whole attribute or inside a start tag, so
        this may be a cut document's first part: see parseComplete. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The same, for a text that holds one complete element (isOneCompleteElement) only. */
    static std::unique_ptr<juce::XmlElement> parseComplete (const juce::String& text);

    /** The framework's binary container: "VC2!", a 32-bit little-endian length N, then N
        bytes of UTF-8 text, which has to be one complete element. Only a blob longer than 8
        bytes with the magic and N from 1 to 2^31 - 1 is read, and no further than its end;
        a text longer than maxTextBytes, or holding a zero byte, is refused unread. */
    static std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes,
                                                          size_t maxTextBytes = maxStateTextBytes);

    /** True when the text is one element from its start tag to the end of its content, with
        nothing after it but blanks, comments and processing instructions, and nothing
        before it but those, the XML declaration and a document type. */
    static bool isOneCompleteElement (const juce::String& text);

    /** False for text holding byte sequences that are not strict UTF-8 (overlong forms,
        surrogates and values above 0x10ffff included). */
    static bool isValidUtf8 (const juce::String& text);

    /** True for a processing instruction ("<?") after the outer element has begun. */
    static bool hasInstructionInsideElement (const juce::String& text);

    /** An attribute's text as a number by the framework's rule (0 when it does not start
        with one), without the overflow of its exponent reader. */
    static double readDouble (const juce::String& text);

    /** An attribute's text as an int by the framework's rule, without its overflow. */
    static int readInt (const juce::String& text);

    /** False unless every '&' starts "amp;", "quot;", "apos;", "lt;" or "gt;" (in any
        case) or a reference of 1 to 8 decimal or hexadecimal digits and a semicolon that
        names a character (1 to 0x10ffff, no surrogate). */
    static bool hasOnlyKnownReferences (const juce::String& text);

    /** True when the text holds more than limit '<' characters. Valid UTF-8 only. */
    static bool hasMoreTagsThan (const juce::String& text, int limit);
};
