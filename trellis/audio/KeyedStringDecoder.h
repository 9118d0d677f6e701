#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace trellis
{

/** The remainder of a by the magnitude of b, from 0 to |b| - 1; 0 when b is 0.
    |b| must be representable as an int. */
int positiveModulo (int a, int b) noexcept;

/** Turns a text enciphered over the decoder's private alphabet back into plain text.

    Each character is shifted back by the alphabet index of the key's character at the
    same position (the key repeats); the result is read as a memory block in the
    framework's base-64 text form and, when that gives more than one byte, as UTF-8.
*/
class KeyedStringDecoder
{
public:
    explicit KeyedStringDecoder (const juce::String& key);

    juce::String decode (const juce::String& enciphered) const;

private:
    juce::String key;
    juce::String alphabet;
    int alphabetLength = 0;

    JUCE_DECLARE_NON_COPYABLE (KeyedStringDecoder)
};

/*  Compile-time side of the decoder: what the program stores is computed from the plain
    text by the compiler, so the plain text never reaches the binary.
*/
namespace keyedtext
{

/** The private alphabet: the 64 characters of the framework's base-64 form and '-', in an
    order of our own. Only the compiler reads it; the decoder rebuilds it from its stored
    base-64 form. */
inline constexpr char alphabet[] = "J2L5gbVmsc.XAPeTK3+qurUpdR4QtyIHxln981NGj0viwO6ZaEBMf7kWFhzDC-YSo";
inline constexpr int alphabetLength = (int) sizeof (alphabet) - 1;

inline constexpr char base64Characters[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

constexpr std::size_t decimalDigits (std::size_t value)
{
    std::size_t digits = 1;

    while (value >= 10)
    {
        value /= 10;
        ++digits;
    }

    return digits;
}

/** Length of the framework's base-64 form of a block of numBytes bytes: the byte count,
    a point and six bits per character. */
constexpr std::size_t base64Length (std::size_t numBytes)
{
    return decimalDigits (numBytes) + 1 + (numBytes * 8 + 5) / 6;
}

/** The framework's base-64 form of a text's bytes (without its terminator), zero-terminated:
    bits are taken from the least significant end of each byte upwards. */
template <std::size_t Size>
constexpr std::array<char, base64Length (Size - 1) + 1> toBase64 (const char (&text)[Size])
{
    constexpr auto numBytes = Size - 1;
    std::array<char, base64Length (numBytes) + 1> result {};

    std::size_t out = decimalDigits (numBytes);

    for (std::size_t n = numBytes, i = out; i > 0; n /= 10)
        result[--i] = (char) ('0' + (int) (n % 10));

    result[out++] = '.';

    for (std::size_t bit = 0; bit < numBytes * 8; bit += 6)
    {
        int value = 0;

        for (std::size_t b = 0; b < 6 && bit + b < numBytes * 8; ++b)
        {
            const auto byte = (unsigned char) text[(bit + b) / 8];
            value |= ((byte >> ((bit + b) % 8)) & 1) << b;
        }

        result[out++] = base64Characters[value];
    }

    result[out] = 0;
    return result;
}

constexpr int indexInAlphabet (char c)
{
    for (int i = 0; i < alphabetLength; ++i)
        if (alphabet[i] == c)
            return i;

    return -1;
}

/** The text that KeyedStringDecoder::decode with this key turns back into plainText. */
template <std::size_t Size, std::size_t KeySize>
consteval std::array<char, base64Length (Size - 1) + 1> encipher (const char (&plainText)[Size], const char (&key)[KeySize])
{
    static_assert (KeySize > 1, "the key must not be empty");

    auto text = toBase64 (plainText);

    for (std::size_t i = 0; text[i] != 0; ++i)
    {
        const auto p = indexInAlphabet (text[i]);

        if (p < 0)
            throw "the base-64 form holds a character outside the alphabet";

        const auto k = indexInAlphabet (key[i % (KeySize - 1)]);
        text[i] = alphabet[((p + k) % alphabetLength + alphabetLength) % alphabetLength];
    }

    return text;
}

} // namespace keyedtext

} // namespace trellis
