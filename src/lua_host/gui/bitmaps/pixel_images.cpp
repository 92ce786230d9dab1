#include "lua_host/gui/bitmaps/pixel_images.h"

#include <cstdint>
#include <cstring>

namespace orx
{

int BytesPerPixel(PixelLayout layout)
{
    switch (layout)
    {
    case PixelLayout::single:
        return 1;
    case PixelLayout::rgb:
        return 3;
    case PixelLayout::rgba:
        break;
    }
    return 4;
}

juce::Image::PixelFormat ImageFormatOf(PixelLayout layout)
{
    switch (layout)
    {
    case PixelLayout::single:
        return juce::Image::SingleChannel;
    case PixelLayout::rgb:
        return juce::Image::RGB;
    case PixelLayout::rgba:
        break;
    }
    return juce::Image::ARGB;
}

juce::Image CreateClearedImage(PixelLayout layout, int width, int height)
{
    // A software image, so that the pixels live in this process's memory and are laid out as the row copy expects.
    return juce::Image(ImageFormatOf(layout), width, height, true, juce::SoftwareImageType());
}

void CopyPixelsIntoImage(juce::Image& image, PixelLayout layout, const void* data)
{
    const auto* in = static_cast<const uint8_t*>(data);
    const int bytesPerPixel = BytesPerPixel(layout);
    const size_t rowBytes = size_t(image.getWidth()) * size_t(bytesPerPixel);
    juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < out.height; ++y, in += rowBytes)
    {
        uint8_t* line = out.getLinePointer(y);
        if (layout != PixelLayout::rgba)
        {
            // The image pads its rows; the script's rows are packed.
            std::memcpy(line, in, rowBytes);
            continue;
        }
        for (int x = 0; x < out.width; ++x)
        {
            const uint8_t* p = in + size_t(x) * 4;
            reinterpret_cast<juce::PixelARGB*>(out.getPixelPointer(x, y))->setARGB(p[3], p[0], p[1], p[2]);
        }
    }
}

} // namespace orx
