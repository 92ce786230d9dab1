/*
 * Finds the part of an image that is not fully transparent and copies areas out of an image. The
 * found rectangle can reach past the image, and the copy accepts such areas.
 */
#include "lua_host/gui/bitmaps/image_crop.h"

#include <cstring>

namespace orx
{

std::optional<juce::Rectangle<int>> FindOpaqueArea(const juce::Image& image, int granularity)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    // The bounds start inverted so that the first visible pixel replaces them all; right stays -1
    // if there is none.
    int left = data.width;
    int right = -1;
    int top = data.height;
    int bottom = -1;
    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            if (reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, y))->getAlpha() == 0)
            {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0)
    {
        return std::nullopt;
    }
    const int g = granularity;
    // Near edges round down and far edges go to the next grid line, exclusive. With g = 8, left 13
    // gives 8 and right 16 gives 24, so the width is 16. The granularity must be above zero.
    const int x0 = left - left % g;
    const int y0 = top - top % g;
    const int x1 = right - right % g + g;
    const int y1 = bottom - bottom % g + g;
    return juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0);
}

juce::Image CopyImageArea(const juce::Image& source, juce::Rectangle<int> area)
{
    juce::Image result(source.getFormat(), area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    const juce::Rectangle<int> inside = area.getIntersection(source.getBounds());
    if (inside.isEmpty())
    {
        return result;
    }
    const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(result, juce::Image::BitmapData::writeOnly);
    const size_t rowBytes = size_t(inside.getWidth()) * size_t(in.pixelStride);
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
    {
        // Source pixels keep their place within the area: if it starts at x = -2, source column 0
        // lands in column 2 and the first two stay cleared.
        std::memcpy(out.getPixelPointer(inside.getX() - area.getX(), y - area.getY()),
                    in.getPixelPointer(inside.getX(), y), rowBytes);
    }
    return result;
}

} // namespace orx
