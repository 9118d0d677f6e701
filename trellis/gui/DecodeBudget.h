#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace trellis
{

/** What decoding a set of embedded images costs in memory, and which decodes a memory
    budget lets run side by side.

    Each decode is counted in two steps, as the framework's loaders allocate: while it reads
    its input it holds its reading cost (the PNG loader's row buffer, the JPEG loader's copy
    of the file); once the input is read it adds its output cost (the image, and for a
    progressive JPEG the coefficients its decoder keeps until the output pass). When the
    loader returns only the image is left, until it is published and the image it replaces
    is released.

    Pure bookkeeping with no lock of its own: the owner guards it and does the decoding.
*/
class DecodeBudget
{
public:
    struct Cost
    {
        size_t reading = 0;
        size_t output = 0;
    };

    /** The bytes of an image's pixels; 0 for a null image. */
    static size_t bytesOf (const juce::Image& image);

    /** The cost of decoding embedded image data, told by an earlier decode of the same data. */
    static Cost costOf (const void* data, size_t size, const juce::Image& decoded);

    /** 64 two-byte coefficients per block of every component of a progressive JPEG frame;
        0 for a sequential JPEG, for data that is not JPEG, or for a frame header that the
        data cuts short. */
    static size_t progressiveJpegCoefficientBytes (const juce::uint8* data, size_t size);

    /** The decodes of the images whose costs are given (by index), beside a held set of
        heldBytes: what is in flight may take 85 % of that, so the peak stays below two sets
        with room for what the allocator keeps of its own. The largest images start first. */
    DecodeBudget (std::vector<Cost> costs, size_t heldBytes);

    size_t getBudget() const noexcept      { return budget; }
    size_t getInFlight() const noexcept    { return inFlight; }
    bool allStarted() const noexcept       { return remaining.empty(); }

    /** The image that may start now, if any: the largest whose input fits beside what is in
        flight while keeping room for the largest output still to come of the decodes that
        are reading theirs, and whose whole cost fits the budget. When nothing is in flight
        one always may, so the decodes never stall. */
    std::optional<size_t> nextToStart() const;

    /** The image starts reading its input; it must be the one nextToStart gave. */
    void start (size_t index);

    /** At the end of its input: whether the decode's output fits beside what is in flight,
        or it is all that is in flight. */
    bool outputFits (size_t index) const;

    /** The decode goes on to make its output. */
    void startOutput (size_t index);

    /** The loader has returned an image of imageBytes (0 when it failed): its buffers are
        gone, the image stays in flight until released. */
    void loaded (size_t index, size_t imageBytes);

    /** Published images whose old ones have been released: their bytes leave the flight. */
    void released (size_t bytes);

private:
    std::vector<Cost> costs;
    std::vector<size_t> reserved;     // what each running decode holds now
    std::vector<bool> readingInput;   // started, and its output not yet let through
    std::vector<size_t> remaining;    // largest first
    size_t budget = 0;
    size_t inFlight = 0;
};

} // namespace trellis
