/*
 * Checks string literals that are stored scrambled, the keyed text decoder, some shared constants
 * and the positive remainder both ciphers' tests lean on. A literal is combined with a key by
 * exclusive or at compile time, restored in its own buffer at first use, returned from there
 * afterwards and wiped by an exit handler. The decoder reverses two steps, a base-64 form and a
 * shift of each character by the key. Its tests therefore encipher first, at compile time or at
 * run time, and then decode.
 */
#include "plugin/PlinthVantaConstants.h"
#include "trellis/audio/KeyedStringDecoder.h"
#include "trellis/audio/MakerSettingsKeys.h"
#include "trellis/audio/ProtectedLiteral.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// Each instantiation is a place of use of its own, with its own buffer and first use.
template <int index>
const char* freshLiteral()
{
    // With the 32 instantiations used below, the keys run from 0x80 to 0x9f. The top bit is set in
    // each, so no stored byte equals its plain ASCII character.
    return TRELLIS_PROTECTED_LITERAL_WITH_KEY ("concurrent first use", (unsigned char) (0x80 + index));
}

template <int... indices>
std::vector<const char* (*)()> freshLiterals (std::integer_sequence<int, indices...>)
{
    // Expands to one function pointer per index, which lets the test loop over functions that are
    // otherwise separate instantiations.
    return { &freshLiteral<indices>... };
}

// Global because a handler passed to atexit takes no arguments and has to find the buffer by
// itself.
const char* wipedLiteral = nullptr;

void checkWipedAndLeave()
{
    // sizeof counts the terminating zero, so 16 bytes are checked: 15 characters and the place of
    // the guard.
    for (std::size_t i = 0; i < sizeof ("wiped at unload"); ++i)
        if (wipedLiteral[i] != 0)
            std::_Exit (1);

    // _Exit leaves at once without running more handlers, and calling exit from inside a handler
    // would be undefined. The code 42 cannot be confused with a normal end or with the failure
    // codes 1 and 2.
    std::_Exit (42);
}

} // namespace

TEST (ProtectedLiteral, StoresOnlyScrambledBytesWithTheKeyAsGuard)
{
    constexpr auto stored = trellis::scrambleLiteral ("Sidechain", trellis::commonLiteralKey);
    // Nine characters and one byte for the guard.
    static_assert (sizeof (stored.bytes) == 10);

    for (std::size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ (stored.bytes[i] ^ trellis::commonLiteralKey, (unsigned char) "Sidechain"[i]);
        // The letters are plain ASCII below 0x80, so this holds only as long as the common key has
        // its top bit set.
        EXPECT_GE (stored.bytes[i], 0x80) << "a scrambled byte is printable";
    }

    // The terminating zero combined with the key gives the key itself. This last byte is therefore
    // non-zero while the text is scrambled and zero once it is restored.
    EXPECT_EQ (stored.bytes[9], trellis::commonLiteralKey);
}

TEST (ProtectedLiteral, RestoresThePlainTextOnceAndKeepsIt)
{
    // The lambda makes this a single place of use that runs several times. Writing the macro out
    // three times would create three buffers, and the pointer comparison below would fail.
    auto use = [] { return TRELLIS_PROTECTED_LITERAL ("restored in place"); };

    const char* first = use();
    EXPECT_STREQ (first, "restored in place");
    EXPECT_EQ (use(), first);
    EXPECT_STREQ (use(), "restored in place");

    // own keys, and a key equal to one of the text's bytes (a zero scrambled byte)
    EXPECT_STREQ (TRELLIS_PROTECTED_LITERAL_WITH_KEY ("own key", 0x3c), "own key");
    // 'b' combined with 'b' is 0, so the stored text has a zero in its middle that must not be
    // taken for its end.
    EXPECT_STREQ (TRELLIS_PROTECTED_LITERAL_WITH_KEY ("abc", (unsigned char) 'b'), "abc");
    EXPECT_STREQ (TRELLIS_PROTECTED_LITERAL (""), "");
}

TEST (ProtectedLiteral, RestoringARestoredBufferLeavesItAlone)
{
    constexpr auto stored = trellis::scrambleLiteral ("twice", 0x5a);
    char buffer[6];
    std::memcpy (buffer, stored.bytes, sizeof (buffer));

    // The length 5 leaves out the guard, which is the sixth byte of the buffer. This call turns it
    // from 0x5a into 0.
    trellis::restoreLiteral (buffer, 5, 0x5a);
    EXPECT_STREQ (buffer, "twice");

    // Exclusive or undoes itself, so a second pass over the text would scramble it again. The zero
    // guard is what prevents that.
    trellis::restoreLiteral (buffer, 5, 0x5a);
    EXPECT_STREQ (buffer, "twice");
}

TEST (ProtectedLiteral, NineCharacterLiteralsDecodeThroughTheSharedOperation)
{
    constexpr auto stored = trellis::scrambleLiteral ("Animation", trellis::commonLiteralKey);
    char buffer[10];
    std::memcpy (buffer, stored.bytes, sizeof (buffer));

    // The function returns the buffer it was given, so it can be used directly inside an
    // expression.
    EXPECT_EQ (trellis::decodeLiteral9 (buffer), buffer);
    EXPECT_STREQ (buffer, "Animation");
    EXPECT_STREQ (trellis::decodeLiteral9 (buffer), "Animation");

    EXPECT_STREQ (TRELLIS_PROTECTED_LITERAL ("Sidechain"), "Sidechain");
}

TEST (ProtectedLiteral, ConcurrentFirstUsesRestoreExactlyOnce)
{
    constexpr int numThreads = 8;
    // A literal has only one first use per process, so 32 separate ones give 32 chances for a race
    // to show.
    const auto literals = freshLiterals (std::make_integer_sequence<int, 32>());

    for (auto* literal : literals)
    {
        // A latch cannot be used twice, hence a new one for each literal. It releases the eight
        // threads together, so that their first uses overlap.
        std::latch start { numThreads };
        std::vector<std::string> seen (numThreads);
        std::vector<std::thread> threads;

        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back ([&, t]
            {
                start.arrive_and_wait();
                // Each thread writes only to its own element, and the elements are read after the
                // joins, so no lock is needed.
                seen[(size_t) t] = literal();
            });

        for (auto& thread : threads)
            thread.join();

        // a second restore would have scrambled the text again
        for (const auto& text : seen)
            EXPECT_EQ (text, "concurrent first use");

        EXPECT_STREQ (literal(), "concurrent first use");
    }
}

TEST (ProtectedLiteralDeathTest, ExitHandlerWipesTheBufferAtUnload)
{
    // The checker is registered first, so it runs after the literal's own handler.
    EXPECT_EXIT (
        {
            std::atexit (checkWipedAndLeave);
            wipedLiteral = TRELLIS_PROTECTED_LITERAL ("wiped at unload");
            if (std::strcmp (wipedLiteral, "wiped at unload") != 0)
                std::_Exit (2);
            std::exit (0);
        },
        testing::ExitedWithCode (42), "");
}

TEST (ProtectedLiteral, SettingsKeysReadTheSameTextAtEveryPlace)
{
    const char* places[] = { TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::notifications),
                             TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::notifications),
                             TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::notifications) };

    for (auto* place : places)
        EXPECT_STREQ (place, "BM-pn1");

    // Compares the addresses, not the texts.
    EXPECT_NE (places[0], places[1]) << "each place keeps its own copy";
    EXPECT_STREQ (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::leftHandedMouse), "BM-LHMouse");
    EXPECT_STREQ (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::accelerateGui), "BM-AccelerateGUI");
}

TEST (ProtectedLiteral, SharedConstantsHaveTheirLengths)
{
    EXPECT_EQ (PlinthVantaConstants::productIdentifier, "PlinthVanta") << "what the news service knows the product by";
    EXPECT_EQ (PlinthVantaConstants::webPageAddress.length(), 57);
    EXPECT_TRUE (PlinthVantaConstants::webPageAddress.startsWith ("https://"));
    EXPECT_EQ (PlinthVantaConstants::versionSuffix.length(), 4);
}

TEST (PositiveModulo, GivesTheRemainderByTheMagnitude)
{
    struct Case { int a, b, expected; };
    // The sign of the divisor is ignored, and a divisor of 0 gives 0. INT_MIN % 7 is -2 in C++,
    // which becomes 5. The pair -1 and 65 is what the cipher meets when a key character outside
    // its 65-character alphabet counts as -1.
    const Case cases[] = {
        { -7, 3, 2 }, { 7, -3, 1 }, { 5, 0, 0 }, { 7, 3, 1 }, { -7, -3, 2 }, { 0, 5, 0 },
        { -3, 3, 0 }, { -1, 65, 64 }, { 64, 65, 64 }, { 65, 65, 0 },
        { INT_MIN, 7, 5 }, { INT_MAX, INT_MAX, 0 }, { INT_MIN, INT_MAX, INT_MAX - 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (trellis::positiveModulo (c.a, c.b), c.expected) << c.a << " mod " << c.b;
}

namespace
{
// Builds, at run time, the enciphered text whose intermediate text is the one given.
juce::String encipherAtRunTime (const juce::String& intermediate, const juce::String& key)
{
    const juce::String alphabet { trellis::keyedtext::alphabet };
    juce::String result;

    for (int i = 0; i < intermediate.length(); ++i)
    {
        // indexOfChar gives -1 for a character that is not in the alphabet, so the intermediate
        // text should use only characters from it to be recoverable.
        const auto p = alphabet.indexOfChar (intermediate[i]);
        const auto k = alphabet.indexOfChar (key[i % key.length()]);
        // The key repeats along the text, and the sum wraps at the alphabet's length of 65:
        // positions 60 and 10 add up to 70 and give 5.
        result += alphabet[trellis::positiveModulo (p + k, alphabet.length())];
    }

    return result;
}
} // namespace

TEST (KeyedStringDecoder, CompileTimeBase64MatchesTheFramework)
{
    constexpr auto encoded = trellis::keyedtext::toBase64 ("https://news.brightmoss.example/plugins/v1/news/");
    const juce::String text { "https://news.brightmoss.example/plugins/v1/news/" };
    EXPECT_EQ (juce::String (encoded.data()), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()).toBase64Encoding());
    // The text has 48 bytes, or 64 characters of six bits each, and "48." in front makes 67. The
    // array also holds a terminating zero, which is subtracted.
    EXPECT_EQ (encoded.size() - 1, 67u);

    // Bytes above 0x7f are negative where char is signed and would spoil the bit shifts if they
    // were not converted first. The space also ends the hexadecimal escape, which would otherwise
    // take in the letters after it.
    constexpr auto odd = trellis::keyedtext::toBase64 ("\xff\x01\x80 ab");
    const char oddBytes[] = "\xff\x01\x80 ab";
    EXPECT_EQ (juce::String (odd.data()), juce::MemoryBlock (oddBytes, 6).toBase64Encoding());

    constexpr auto alphabet = trellis::keyedtext::toBase64 (trellis::keyedtext::alphabet);
    EXPECT_TRUE (juce::String (alphabet.data()).startsWith ("65."));
}

TEST (KeyedStringDecoder, DecodesWhatTheCompilerEnciphered)
{
    constexpr auto enciphered = trellis::keyedtext::encipher ("https://news.brightmoss.example/", "k3Y.+q");
    // Shows that the key really changes the text; otherwise the decoding test would also pass with
    // a cipher that does nothing.
    EXPECT_NE (juce::String (enciphered.data()), juce::String (trellis::keyedtext::toBase64 ("https://news.brightmoss.example/").data()));

    trellis::KeyedStringDecoder decoder { "k3Y.+q" };
    EXPECT_EQ (decoder.decode (enciphered.data()), "https://news.brightmoss.example/");

    // a key character outside the alphabet counts as index -1 on both sides
    constexpr auto outside = trellis::keyedtext::encipher ("caf\xc3\xa9 \xe2\x82\xac", "k#!Y");
    EXPECT_EQ (trellis::KeyedStringDecoder ("k#!Y").decode (outside.data()),
               juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x82\xac"));

    EXPECT_NE (trellis::KeyedStringDecoder ("other!").decode (enciphered.data()), "https://news.brightmoss.example/");
}

TEST (KeyedStringDecoder, ReturnsTheIntermediateTextWhenItIsNoUsefulBlock)
{
    const juce::String key { "Zk2-aQ" };
    trellis::KeyedStringDecoder decoder { key };

    EXPECT_EQ (decoder.decode ({}), juce::String());

    // no byte count and point: not the base-64 form
    EXPECT_EQ (decoder.decode (encipherAtRunTime ("abcXYZ", key)), "abcXYZ");

    // the form of a single byte
    const auto single = juce::MemoryBlock ("A", 1).toBase64Encoding();
    // JUCE's form is a byte count, a point and the data. A block of one byte is not treated as
    // useful, so the text comes back undecoded.
    EXPECT_EQ (decoder.decode (encipherAtRunTime (single, key)), single);

    // a byte count that no block can have
    for (const juce::String form : { "-1.QUI", "-5.", "-2147483648.QUI" })
        EXPECT_EQ (decoder.decode (encipherAtRunTime (form, key)), form);

    // two bytes are text again
    EXPECT_EQ (decoder.decode (encipherAtRunTime (juce::MemoryBlock ("AB", 2).toBase64Encoding(), key)), "AB");
}
