/*
 * Estimates what decoding each image will hold in memory, then keeps a running total that decides
 * which decodes may overlap. The constructor queues indices by total cost; each then goes through
 * nextToStart, start, outputFits, startOutput, loaded and released. inFlight and reserved change
 * together: reserved is one decode's share of inFlight until loaded swaps it for the finished
 * image's size.
 */
#include "trellis/gui/DecodeBudget.h"

#include <algorithm>
#include <numeric>

namespace trellis
{

namespace
{
bool isJpeg (const juce::uint8* data, size_t size)
{
    return size >= 2 && data[0] == 0xff && data[1] == 0xd8;
}
} // namespace

size_t DecodeBudget::bytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return (size_t) data.lineStride * (size_t) data.height;
}

DecodeBudget::Cost DecodeBudget::costOf (const void* data, size_t size, const juce::Image& decoded)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (isJpeg (bytes, size))
        return { size, bytesOf (decoded) + progressiveJpegCoefficientBytes (bytes, size) };

    // The PNG loader's rows: four bytes a pixel and a pointer a row.
    const auto height = (size_t) decoded.getHeight();
    return { (size_t) decoded.getWidth() * height * 4 + height * sizeof (void*), bytesOf (decoded) };
}

size_t DecodeBudget::progressiveJpegCoefficientBytes (const juce::uint8* data, size_t size)
{
    if (! isJpeg (data, size))
        return 0;

    size_t position = 2;

    while (position + 4 <= size && data[position] == 0xff)
    {
        const auto marker = data[position + 1];
        const auto length = (size_t) ((data[position + 2] << 8) | data[position + 3]);
        // 0xc4, 0xc8 and 0xcc lie inside the frame range but mark other segments, so they are
        // stepped over.
        const auto isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

        if (isFrame)
        {
            const auto isProgressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            const auto count = position + 10 <= size ? (size_t) data[position + 9] : 0;

            if (! isProgressive || count == 0 || position + 10 + 3 * count > size)
                return 0;

            const auto height = (size_t) ((data[position + 5] << 8) | data[position + 6]);
            const auto width = (size_t) ((data[position + 7] << 8) | data[position + 8]);
            size_t maxH = 1, maxV = 1;

            for (size_t c = 0; c < count; ++c)
            {
                const auto sampling = data[position + 11 + 3 * c];
                maxH = std::max (maxH, (size_t) (sampling >> 4));
                maxV = std::max (maxV, (size_t) (sampling & 0x0f));
            }

            size_t bytes = 0;

            for (size_t c = 0; c < count; ++c)
            {
                const auto sampling = data[position + 11 + 3 * c];
                const auto h = std::max ((size_t) 1, (size_t) (sampling >> 4));
                const auto v = std::max ((size_t) 1, (size_t) (sampling & 0x0f));
                // Scaled by its share of the largest sampling, a component is rounded up to whole
                // blocks, then padded to a multiple of its own factors. For 100 by 100 pixels at
                // 2x2, 1x1 and 1x1, the first is 13 blocks wide, padded to 14: 14 * 14 * 128 =
                // 25088 bytes. The others take 7 * 7 * 128 = 6272 each.
                const auto blocksWide = (width * h + 8 * maxH - 1) / (8 * maxH);
                const auto blocksHigh = (height * v + 8 * maxV - 1) / (8 * maxV);
                bytes += ((blocksWide + h - 1) / h * h) * ((blocksHigh + v - 1) / v * v) * 128;
            }

            return bytes;
        }

        // Compressed data follows the scan header, so segment lengths can no longer lead to a
        // frame.
        if (marker == 0xda)
            return 0;

        // The length counts its own two bytes but not the two of the marker.
        position += 2 + length;
    }

    return 0;
}

//==============================================================================
DecodeBudget::DecodeBudget (std::vector<Cost> imageCosts, size_t heldBytes)
    : costs (std::move (imageCosts)),
      reserved (costs.size(), 0),
      readingInput (costs.size(), false),
      remaining (costs.size()),
      budget (heldBytes / 20 * 17)
{
    std::iota (remaining.begin(), remaining.end(), (size_t) 0);
    std::stable_sort (remaining.begin(), remaining.end(), [this] (size_t a, size_t b)
    {
        return costs[a].reading + costs[a].output > costs[b].reading + costs[b].output;
    });
}

std::optional<size_t> DecodeBudget::nextToStart() const
{
    size_t largestOutputToCome = 0;

    for (size_t i = 0; i < costs.size(); ++i)
        if (readingInput[i])
            largestOutputToCome = std::max (largestOutputToCome, costs[i].output);

    for (const auto index : remaining)
    {
        const auto& cost = costs[index];

        // With a budget of 85, 30 in flight and an output of 40 to come, an input of 10 may start
        // (80), but one of 20 waits (90) and the next in line is tried. An image costing more than
        // the budget starts only when nothing is in flight.
        if (inFlight == 0
            || (inFlight + cost.reading + largestOutputToCome <= budget && cost.reading + cost.output <= budget))
            return index;
    }

    return std::nullopt;
}

void DecodeBudget::start (size_t index)
{
    remaining.erase (std::find (remaining.begin(), remaining.end(), index));
    reserved[index] = costs[index].reading;
    inFlight += reserved[index];
    readingInput[index] = true;
}

bool DecodeBudget::outputFits (size_t index) const
{
    // Images loaded but not yet released still count in inFlight, so a decode is alone only once
    // they are gone too.
    return inFlight == reserved[index] || inFlight + costs[index].output <= budget;
}

void DecodeBudget::startOutput (size_t index)
{
    reserved[index] += costs[index].output;
    inFlight += costs[index].output;
    readingInput[index] = false;
}

void DecodeBudget::loaded (size_t index, size_t imageBytes)
{
    inFlight = inFlight + imageBytes - reserved[index];
    reserved[index] = 0;
    readingInput[index] = false; // also when the input's end was never reached
}

void DecodeBudget::released (size_t bytes)
{
    // Clamped so that the unsigned total stops at zero instead of wrapping.
    inFlight -= std::min (bytes, inFlight);
}

} // namespace trellis
