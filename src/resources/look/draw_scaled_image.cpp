/*
 * Draws an image by the metadata it carries: two readers take the scaling and the offset from its
 * named properties and fall back to 1 and (0, 0) when these are absent or unusable.
 * DrawScaledImage joins both into one transform, after an optional test against the clip.
 */
#include "resources/look/draw_scaled_image.h"

namespace VoltariumGUI
{

namespace
{

/** The image's "offset" property, in image pixels: (0, 0) unless it is an array of exactly two numbers. */
juce::Point<float> GetImageOffset(const juce::Image& image)
{
    const auto* properties = image.getProperties();
    const juce::var* offset = properties != nullptr ? properties->getVarPointer("offset") : nullptr;
    const juce::Array<juce::var>* pair = offset != nullptr ? offset->getArray() : nullptr;
    const auto isNumber = [](const juce::var& value) { return value.isDouble() || value.isInt() || value.isInt64(); };
    if (pair == nullptr || pair->size() != 2 || !isNumber(pair->getReference(0)) || !isNumber(pair->getReference(1)))
    {
        return {};
    }
    return {static_cast<float>(static_cast<double>(pair->getReference(0))),
            static_cast<float>(static_cast<double>(pair->getReference(1)))};
}

} // namespace

float GetImageScaling(const juce::Image& image)
{
    if (!image.isValid())
        return 1.0f;
    const auto* properties = image.getProperties();
    const float scaling = properties != nullptr ? static_cast<float>(properties->getWithDefault("scaling", 0.0)) : 0.0f;
    // A negative value falls back to 1 as well, so the result is positive and can be divided by.
    return scaling > 0.0f ? scaling : 1.0f;
}

void DrawScaledImage(juce::Graphics& g, const juce::Image& image, float x, float y, bool onlyWhenVisible)
{
    if (!image.isValid())
        return;
    const float scaling = GetImageScaling(image);
    const juce::Point<float> offset = GetImageOffset(image);
    if (onlyWhenVisible)
    {
        // One pixel of slack on each side, so a partly covered edge pixel is still drawn.
        const juce::Rectangle<int> clip = g.getClipBounds();
        // The casts drop fractions, which the added 1 makes up for: 101 pixels at scaling 0.5 are
        // 50.5 units wide, cut to 50 and widened to 51.
        const juce::Rectangle<int> area(static_cast<int>(offset.x * scaling + x),
                                        static_cast<int>(offset.y * scaling + y),
                                        static_cast<int>(static_cast<float>(image.getWidth()) * scaling) + 1,
                                        static_cast<int>(static_cast<float>(image.getHeight()) * scaling) + 1);
        if (clip.isEmpty() || !clip.intersects(area))
            return;
    }
    // The scaling is applied after the translation and multiplies it too, so x and y are divided
    // by it beforehand. With scaling 0.5, x = 10 and offset 4 the translation is 4 + 20 = 24,
    // which scales to 12, that is 10 plus half of 4.
    const juce::AffineTransform transform =
        scaling == 1.0f
            ? juce::AffineTransform::translation(offset.x + x, offset.y + y)
            : juce::AffineTransform::translation(offset.x + x / scaling, offset.y + y / scaling).scaled(scaling);
    g.drawImageTransformed(image, transform, false);
}

} // namespace VoltariumGUI
