#include "trellis/audio/KeyedStringDecoder.h"

namespace trellis
{

int positiveModulo (int a, int b) noexcept
{
    const auto magnitude = b < 0 ? -b : b;

    if (magnitude == 0)
        return 0;

    const auto remainder = a % magnitude;
    return remainder < 0 ? remainder + magnitude : remainder;
}

namespace
{
// The alphabet is kept only in the framework's base-64 form.
constexpr auto storedAlphabet = keyedtext::toBase64 (keyedtext::alphabet);
} // namespace

KeyedStringDecoder::KeyedStringDecoder (const juce::String& keyToUse)
    : key (keyToUse)
{
    jassert (key.isNotEmpty());

    juce::MemoryBlock block;
    block.fromBase64Encoding (storedAlphabet.data());
    alphabet = block.toString();
    alphabetLength = alphabet.length();
}

juce::String KeyedStringDecoder::decode (const juce::String& enciphered) const
{
    const auto keyLength = key.length();
    juce::String intermediate;
    intermediate.preallocateBytes ((size_t) enciphered.getNumBytesAsUTF8() + 1);

    for (int i = 0; i < enciphered.length(); ++i)
    {
        const auto c = alphabet.indexOfChar (enciphered[i]);
        // an empty key reads as one absent character rather than dividing by zero
        const auto k = alphabet.indexOfChar (key[positiveModulo (i, keyLength)]);
        intermediate += alphabet[positiveModulo (c - k, alphabetLength)];
    }

    // The framework sizes the block from the count before the point as it stands: a
    // negative count would ask for almost all of memory.
    const auto point = intermediate.indexOfChar ('.');

    if (point >= 0 && intermediate.substring (0, point).getIntValue() < 0)
        return intermediate;

    juce::MemoryBlock block;

    if (block.fromBase64Encoding (intermediate) && block.getSize() > 1)
        return block.toString();

    return intermediate;
}

} // namespace trellis
