#include "trellis/gui/PresetNameOrder.h"

#include <juce_core/juce_core.h>

namespace trellis
{
namespace
{
/** Stands for a byte that is not part of valid UTF-8 (and for a zero byte): above every
    code point, so such bytes sort after every real character and never equal one. */
constexpr char32_t firstStrayByte = 0x110000;

bool isStrayByte (char32_t c) noexcept { return c >= firstStrayByte; }

/** Reads a name one character at a time. Only well-formed UTF-8 counts as a character:
    overlong forms, surrogates, values above U+10FFFF and cut-off sequences are read as
    stray bytes, one at a time, so no two different names read as the same characters. */
class Reader
{
public:
    explicit Reader (std::string_view text) noexcept
        : position (reinterpret_cast<const unsigned char*> (text.data())), end (position + text.size())
    {
    }

    bool atEnd() const noexcept { return position == end; }

    /** The character here, or 0 at the end. */
    char32_t peek() const noexcept
    {
        int length = 0;
        return atEnd() ? 0 : decode (length);
    }

    /** The character here, moving past it; 0 at the end, where it stays. */
    char32_t next() noexcept
    {
        if (atEnd())
            return 0;

        int length = 0;
        const auto c = decode (length);
        position += length;
        return c;
    }

private:
    char32_t decode (int& length) const noexcept
    {
        const auto lead = position[0];
        length = 1;

        if (lead == 0)
            return firstStrayByte;

        if (lead < 0x80)
            return lead;

        int extra = 0;
        char32_t c = 0, smallest = 0;

        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; c = lead & 0x1fu; smallest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; c = lead & 0x0fu; smallest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; c = lead & 0x07u; smallest = 0x10000; }
        else                                   return firstStrayByte + lead;

        if (end - position <= extra)
            return firstStrayByte + lead;

        for (int i = 1; i <= extra; ++i)
        {
            const auto byte = position[i];

            if ((byte & 0xc0u) != 0x80u)
                return firstStrayByte + lead;

            c = (c << 6) | (byte & 0x3fu);
        }

        if (c < smallest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return firstStrayByte + lead;

        length = extra + 1;
        return c;
    }

    const unsigned char* position;
    const unsigned char* end;
};

// Only the ASCII digits: a locale whose digits include other characters would compare a
// run of them by code point against letters in between, which is no order at all.
bool isDigit (char32_t c) noexcept { return c >= '0' && c <= '9'; }

bool isSpace (char32_t c) noexcept
{
    return c != 0 && ! isStrayByte (c) && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c);
}

bool isLetterOrDigit (char32_t c) noexcept
{
    return ! isStrayByte (c) && juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) c);
}

/** Case folding that never turns a character into a digit or into the end, nor a digit into
    anything else (a platform whose case mapping works on 16 bits would). */
char32_t foldCase (char32_t c) noexcept
{
    if (c == 0 || isDigit (c) || isStrayByte (c))
        return c;

    const auto upper = (char32_t) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c);
    return upper == 0 || isDigit (upper) || isStrayByte (upper) ? c : upper;
}

/** Two runs of digits of which neither starts with a zero: the longer is the larger, else
    the first digit that differs decides. Zero when the runs are the same. */
int compareRunsByValue (Reader first, Reader second) noexcept
{
    for (int bias = 0;;)
    {
        const auto c1 = first.next();
        const auto c2 = second.next();
        const auto digit1 = isDigit (c1), digit2 = isDigit (c2);

        if (! (digit1 || digit2))
            return bias;

        if (! digit1)
            return -1;

        if (! digit2)
            return 1;

        if (c1 != c2 && bias == 0)
            bias = c1 < c2 ? -1 : 1;
    }
}

/** Two runs of digits of which one starts with a zero: digit by digit, as fractions. */
int compareRunsByDigits (Reader first, Reader second) noexcept
{
    for (;;)
    {
        const auto c1 = first.next();
        const auto c2 = second.next();
        const auto digit1 = isDigit (c1), digit2 = isDigit (c2);

        if (! (digit1 || digit2))
            return 0;

        if (! digit1)
            return -1;

        if (! digit2)
            return 1;

        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
    }
}

void skipSpaces (Reader& reader) noexcept
{
    while (isSpace (reader.peek()))
        reader.next();
}
} // namespace

int PresetNameOrder::compareNatural (std::string_view firstName, std::string_view secondName) noexcept
{
    // The framework's natural order, read safely. It compares the names as sequences of
    // tokens (a run of spaces, a run of digits, any other character), so it is a strict
    // weak order: leading spaces are dropped; the end sorts first, then a run of spaces,
    // then other characters, by their upper case, with everything that is no letter or
    // digit before every run of digits and every letter; runs starting with a zero sort as
    // fractions before runs that do not, which sort by value.
    Reader s1 (firstName), s2 (secondName);
    bool firstLoop = true;

    for (;;)
    {
        const auto hasSpace1 = isSpace (s1.peek());
        const auto hasSpace2 = isSpace (s2.peek());

        if (! firstLoop && (hasSpace1 != hasSpace2))
        {
            if (s1.atEnd())
                return -1;

            if (s2.atEnd())
                return 1;

            return hasSpace2 ? 1 : -1;
        }

        firstLoop = false;
        skipSpaces (s1);
        skipSpaces (s2);

        if (isDigit (s1.peek()) && isDigit (s2.peek()))
        {
            const auto result = (s1.peek() == '0' || s2.peek() == '0') ? compareRunsByDigits (s1, s2)
                                                                        : compareRunsByValue (s1, s2);

            if (result != 0)
                return result;
        }

        auto c1 = s1.next();
        auto c2 = s2.next();

        if (c1 != c2)
        {
            c1 = foldCase (c1);
            c2 = foldCase (c2);
        }

        if (c1 == c2)
        {
            if (c1 == 0)
                return 0;

            continue;
        }

        const auto letterOrDigit1 = isLetterOrDigit (c1);
        const auto letterOrDigit2 = isLetterOrDigit (c2);

        if (letterOrDigit2 && ! letterOrDigit1)
            return -1;

        if (letterOrDigit1 && ! letterOrDigit2)
            return 1;

        return c1 < c2 ? -1 : 1;
    }
}

int PresetNameOrder::compare (std::string_view first, std::string_view second) noexcept
{
    if (const auto natural = compareNatural (first, second); natural != 0)
        return natural;

    // names the natural order cannot tell apart still need one order, or the folder's own
    // listing order would decide
    return first.compare (second);
}

} // namespace trellis
