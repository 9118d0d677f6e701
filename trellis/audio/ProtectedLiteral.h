#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>

/*  Literals that must not stand in the module as plain text.

    Each place of use keeps its own buffer of the text's bytes combined by exclusive-or
    with a one-byte key, followed by a guard byte that holds the key. The scrambled bytes
    are computed by the compiler from the plain literal, so the source stays readable and
    the plain text never reaches the binary. The first use restores the buffer in place,
    inside the guarded initialisation of a function-local static (so concurrent first uses
    restore it exactly once), and registers an exit handler that overwrites it with zeros
    when the module unloads. A restored buffer ends in a zero byte, which terminates the
    text and marks it restored.

        juce::String name { TRELLIS_PROTECTED_LITERAL ("Sidechain") };
*/

namespace trellis
{

/** Key shared by most protected literals; a few use keys of their own. The high bit makes
    every scrambled byte of an ASCII text non-printable. */
inline constexpr unsigned char commonLiteralKey = 0xb5;

/** The stored form of a literal: its text bytes scrambled, then the guard (the key). */
template <std::size_t Size>
struct ScrambledLiteral
{
    unsigned char bytes[Size];
};

/** Compile-time scrambler: only a constant argument can reach it, and its result is all
    that the binary holds. */
template <std::size_t Size>
consteval ScrambledLiteral<Size> scrambleLiteral (const char (&plainText)[Size], unsigned char key)
{
    static_assert (Size > 0);

    if (key == 0)
        throw "a literal's key must not be zero";

    if (plainText[Size - 1] != 0)
        throw "a literal must be a zero-terminated text";

    ScrambledLiteral<Size> scrambled {};

    for (std::size_t i = 0; i + 1 < Size; ++i)
        scrambled.bytes[i] = (unsigned char) ((unsigned char) plainText[i] ^ key);

    scrambled.bytes[Size - 1] = key;
    return scrambled;
}

/** The same for a text that the compiler has itself computed. */
template <std::size_t Size>
consteval ScrambledLiteral<Size> scrambleLiteral (const std::array<char, Size>& plainText, unsigned char key)
{
    char copy[Size] {};

    for (std::size_t i = 0; i < Size; ++i)
        copy[i] = plainText[i];

    return scrambleLiteral (copy, key);
}

/** Restores a literal of textLength bytes plus guard in place; a restored literal (guard
    zero) is left as it is. The bytes are accessed as volatile so that the optimiser cannot
    fold the constant stored bytes back into plain text. */
inline void restoreLiteral (char* buffer, std::size_t textLength, unsigned char key) noexcept
{
    auto* bytes = reinterpret_cast<volatile unsigned char*> (buffer);

    if (bytes[textLength] == 0)
        return;

    for (std::size_t i = 0; i <= textLength; ++i)
        bytes[i] = (unsigned char) (bytes[i] ^ key);
}

/** Overwrites a literal's whole buffer with zeros; the stores cannot be dropped as dead. */
inline void wipeLiteral (char* buffer, std::size_t size) noexcept
{
    auto* bytes = reinterpret_cast<volatile unsigned char*> (buffer);

    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

/** Restores a 9-character literal stored with the common key in place and returns it. */
char* decodeLiteral9 (char* buffer) noexcept;

/** The buffer of one place of use. Constructed once, as a function-local static. */
template <std::size_t Size>
class ProtectedLiteral
{
public:
    ProtectedLiteral (const ScrambledLiteral<Size>& stored, unsigned char key, void (*exitHandler)()) noexcept
    {
        auto* source = reinterpret_cast<const volatile unsigned char*> (stored.bytes);

        for (std::size_t i = 0; i < Size; ++i)
            buffer[i] = (char) source[i];

        if (Size == 10 && key == commonLiteralKey)
            decodeLiteral9 (buffer);
        else
            restoreLiteral (buffer, Size - 1, key);

        std::atexit (exitHandler);
    }

    const char* text() const noexcept   { return buffer; }
    void wipe() noexcept                { wipeLiteral (buffer, Size); }

    static constexpr std::size_t textLength = Size - 1;

private:
    char buffer[Size];
};

} // namespace trellis

/** The plain text of a protected literal stored with its own key (a constant, not zero). */
#define TRELLIS_PROTECTED_LITERAL_WITH_KEY(plainText, key)                                                   \
    ([]() noexcept -> const char*                                                                            \
    {                                                                                                        \
        static constexpr auto storedLiteralBytes = ::trellis::scrambleLiteral (plainText, key);              \
        static ::trellis::ProtectedLiteral<sizeof (storedLiteralBytes.bytes)> restoredLiteral {              \
            storedLiteralBytes, key, [] { restoredLiteral.wipe(); }                                          \
        };                                                                                                   \
        return restoredLiteral.text();                                                                       \
    }())

/** The plain text of a protected literal stored with the common key. */
#define TRELLIS_PROTECTED_LITERAL(plainText) \
    TRELLIS_PROTECTED_LITERAL_WITH_KEY (plainText, ::trellis::commonLiteralKey)
