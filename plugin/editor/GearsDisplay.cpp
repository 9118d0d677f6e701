#include "plugin/editor/GearsDisplay.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace
{
bool isWhole (float value)
{
    return std::abs (value - std::round (value)) < 1.0e-3f;
}

/** Where a component lands, in screen pixels, when it is painted at a screen pixel scale and
    its top-level component's origin sits on a screen pixel (as a window's peer and a snapshot
    place it). */
juce::Rectangle<float> screenAreaOf (const juce::Component& component, float screenScale)
{
    const auto* top = component.getTopLevelComponent();
    const auto inTop = top->getLocalArea (&component, component.getLocalBounds().toFloat());

    if (component.getWidth() <= 0 || inTop.getWidth() <= 0.0f)
        return {};

    const auto topScale = screenScale * (float) component.getWidth() / inTop.getWidth();
    return { inTop.getX() * topScale, inTop.getY() * topScale, inTop.getWidth() * topScale, inTop.getHeight() * topScale };
}

bool liesOnWholePixels (juce::Rectangle<float> area)
{
    return ! area.isEmpty() && isWhole (area.getX()) && isWhole (area.getY()) && isWhole (area.getRight()) && isWhole (area.getBottom());
}

// The framework blits an image instead of resampling it when its scale is this close to 1.
constexpr float blitTolerance = 0.002f;
} // namespace

GearsDisplay::GearsDisplay()
    : trellis::TrellisKnob ("Gears")
{
}

void GearsDisplay::setBoxAbove (juce::Component& boxComponent, ScreenImageCache& boxBuffer)
{
    box = &boxComponent;
    boxImage = &boxBuffer;
    preparedBoxVersion = -1;
}

GearsDisplay::Painting GearsDisplay::getPaintingAt (float screenScale) const
{
    // One opaque frame must cover the display, on whole screen pixels, and be resampled
    // the same wherever it lands.
    if (paintAsKnobOnly || ! hasFrames() || getFrameArea() != getLocalBounds() || filmStrip.getFormat() != juce::Image::RGB
        || getAlpha() < 1.0f || isTransformed() || ! liesOnWholePixels (screenAreaOf (*this, screenScale))
        || ! resamplesAlikeEverywhereAt (screenScale))
        return Painting::asKnob;

    return boxLinesUpAt (screenScale) ? Painting::frameUnderBox : Painting::frameOnly;
}

bool GearsDisplay::boxLinesUpAt (float screenScale) const
{
    auto* parent = getParentComponent();

    if (box == nullptr || parent == nullptr || box->getParentComponent() != parent || box->getCachedComponentImage() != boxImage
        || ! box->isVisible() || box->isOpaque() || box->getAlpha() < 1.0f || box->isTransformed()
        || ! box->getBounds().contains (getBounds()) || ! liesOnWholePixels (screenAreaOf (*box, screenScale)))
        return false;

    // The box must be the next thing painted over the display.
    const auto from = parent->getIndexOfChildComponent (this);
    const auto to = parent->getIndexOfChildComponent (box);

    if (from < 0 || to <= from)
        return false;

    for (auto i = from + 1; i < to; ++i)
        if (const auto* between = parent->getChildComponent (i); between->isVisible() && between->getBounds().intersects (getBounds()))
            return false;

    return true;
}

juce::Rectangle<int> GearsDisplay::getAreaPaintedOver (const juce::Component& other, float screenScale) const
{
    auto* parent = getParentComponent();

    if (parent == nullptr || other.getParentComponent() != parent || other.isTransformed())
        return {};

    const auto painting = getPaintingAt (screenScale);
    const auto paintsOver = &other == box ? painting == Painting::frameUnderBox
                                          : painting != Painting::asKnob
                                                && parent->getIndexOfChildComponent (&other) < parent->getIndexOfChildComponent (this);

    return paintsOver ? getBounds() - other.getPosition() : juce::Rectangle<int>();
}

bool GearsDisplay::resamplesAlikeEverywhereAt (float screenScale) const
{
    // The framework steps through the strip from each line's start in fixed point, so a frame
    // resampled once need not be the one it resamples in place. It is where each screen pixel
    // is one strip pixel (drawn as it is) or two (the halving at 100 %); at other steps a few
    // pixels differ by a level.
    const auto transform = getFrameTransform();
    const auto stepX = 1.0f / (transform.mat00 * screenScale);
    const auto stepY = 1.0f / (transform.mat11 * screenScale);
    const auto isOneOrTwo = [] (float step) { return std::abs (step - 1.0f) < blitTolerance || std::abs (step - 2.0f) < 1.0e-6f; };
    return isOneOrTwo (stepX) && isOneOrTwo (stepY);
}

bool GearsDisplay::stripIsScreenSizeAt (float screenScale) const
{
    const auto transform = getFrameTransform();
    return std::abs (transform.mat00 * screenScale - 1.0f) < blitTolerance && std::abs (transform.mat11 * screenScale - 1.0f) < blitTolerance
        && screenWidth == frameWidth && screenHeight == frameHeight;
}

void GearsDisplay::paint (juce::Graphics& g)
{
    const auto screenScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto painting = getPaintingAt (screenScale);

    if (painting == Painting::asKnob)
    {
        trellis::TrellisKnob::paint (g);
        return;
    }

    if (! g.clipRegionIntersects (getLocalBounds()))
        return;

    prepareFor (screenScale);
    composeFrame (getCurrentFrame(), screenScale, painting == Painting::frameUnderBox);

    // drawn as the framework draws a buffered component: one screen pixel per image pixel
    g.drawImageTransformed (composed, juce::AffineTransform::scale ((float) getWidth() / (float) screenWidth,
                                                                    (float) getHeight() / (float) screenHeight),
                            false);
}

void GearsDisplay::prepareFor (float screenScale)
{
    if (screenScale == preparedScale && filmStrip == preparedStrip)
        return;

    preparedScale = screenScale;
    preparedStrip = filmStrip;
    preparedBoxVersion = -1;
    screenWidth = juce::roundToInt ((float) getWidth() * screenScale);
    screenHeight = juce::roundToInt ((float) getHeight() * screenScale);
    screenFrames.assign ((size_t) juce::jmax (frameCount, 0), {});
    composed = juce::Image (juce::Image::RGB, screenWidth, screenHeight, false);
}

const GearsDisplay::ScreenFrame& GearsDisplay::screenFrame (int frame, float screenScale)
{
    auto& kept = screenFrames[(size_t) frame];

    if (kept.channels != 0)
        return kept;

    // Resampled once, exactly as the knob's paint resamples it. The image is the display's
    // size: the framework samples a frame's last column differently where the clip ends
    // with the frame, and in place the display's bounds clip it there.
    juce::Image resampled (juce::Image::RGB, screenWidth, screenHeight, true);
    {
        juce::Graphics g (resampled);
        g.addTransform (juce::AffineTransform::scale (screenScale));
        g.drawImageTransformed (getFrameImage (frame), getFrameTransform());
    }

    const juce::Image::BitmapData data (resampled, juce::Image::BitmapData::readOnly);
    auto isGrey = true;

    for (auto y = 0; y < screenHeight && isGrey; ++y)
        for (auto x = 0; x < screenWidth && isGrey; ++x)
        {
            const auto& pixel = *reinterpret_cast<const juce::PixelRGB*> (data.getPixelPointer (x, y));
            isGrey = pixel.getRed() == pixel.getGreen() && pixel.getGreen() == pixel.getBlue();
        }

    // The gears are grey: one byte a pixel keeps a scale's frames in a third of the memory.
    kept.channels = isGrey ? 1 : 3;
    kept.pixels.resize ((size_t) (screenWidth * screenHeight * kept.channels));
    auto* out = kept.pixels.data();

    for (auto y = 0; y < screenHeight; ++y)
    {
        const auto* row = data.getLinePointer (y);

        if (isGrey)
            for (auto x = 0; x < screenWidth; ++x)
                *out++ = reinterpret_cast<const juce::PixelRGB*> (row + x * data.pixelStride)->getGreen();
        else
            out = std::copy (row, row + screenWidth * 3, out);
    }

    return kept;
}

void GearsDisplay::prepareBoxPixels (float screenScale)
{
    const auto& image = boxImage->getImageAt (screenScale);

    if (boxImage->getVersion() == preparedBoxVersion)
        return;

    preparedBoxVersion = boxImage->getVersion();
    const auto offset = (screenAreaOf (*this, screenScale).getPosition() - screenAreaOf (*box, screenScale).getPosition()).roundToInt();
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto rowBytes = screenWidth * 3;
    boxColour.resize ((size_t) (rowBytes * screenHeight));
    boxLeaves.resize (boxColour.size());

    for (auto y = 0; y < screenHeight; ++y)
        for (auto x = 0; x < screenWidth; ++x)
        {
            const auto& pixel = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (offset.x + x, offset.y + y));
            const auto at = (size_t) (y * rowBytes + x * 3);
            const auto leaves = (std::uint16_t) (256 - pixel.getAlpha());
            boxColour[at + juce::PixelRGB::indexR] = pixel.getRed();
            boxColour[at + juce::PixelRGB::indexG] = pixel.getGreen();
            boxColour[at + juce::PixelRGB::indexB] = pixel.getBlue();
            boxLeaves[at] = boxLeaves[at + 1] = boxLeaves[at + 2] = leaves;
        }
}

void GearsDisplay::composeFrame (int frame, float screenScale, bool underBox)
{
    if (underBox)
        prepareBoxPixels (screenScale);

    // The strip's own rows where it is the screen's size, else the frame resampled once.
    const auto direct = stripIsScreenSizeAt (screenScale);
    const auto strip = direct ? getFrameImage (frame) : juce::Image();
    std::optional<juce::Image::BitmapData> stripData;
    const auto* kept = direct ? nullptr : &screenFrame (frame, screenScale);

    if (direct)
        stripData.emplace (strip, juce::Image::BitmapData::readOnly);

    const auto channels = direct ? 3 : kept->channels;

    const juce::Image::BitmapData out (composed, juce::Image::BitmapData::writeOnly);
    const auto rowBytes = screenWidth * 3;

    if (channels == 1)
        greyRow.resize ((size_t) rowBytes);

    for (auto y = 0; y < screenHeight; ++y)
    {
        auto* target = out.getLinePointer (y);
        const auto* source = direct ? stripData->getLinePointer (y) : kept->pixels.data() + y * screenWidth * channels;

        if (channels == 1)
        {
            // a grey frame's row as PixelRGB bytes
            for (auto x = 0; x < screenWidth; ++x)
                greyRow[(size_t) (3 * x)] = greyRow[(size_t) (3 * x + 1)] = greyRow[(size_t) (3 * x + 2)] = source[x];

            source = greyRow.data();
        }

        if (! underBox)
        {
            std::memcpy (target, source, (size_t) rowBytes);
            continue;
        }

        // The framework's blend of a premultiplied pixel over an opaque one, channel by
        // channel: colour + (under * (256 - alpha)) >> 8, which never exceeds 255.
        const auto* colour = boxColour.data() + y * rowBytes;
        const auto* leaves = boxLeaves.data() + y * rowBytes;

        for (auto i = 0; i < rowBytes; ++i)
            target[i] = (juce::uint8) (colour[i] + ((source[i] * leaves[i]) >> 8));
    }
}
