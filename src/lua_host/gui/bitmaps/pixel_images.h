#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace orx
{

/** The pixel layouts scripts give raw pixel data in. */
enum class PixelLayout
{
    single, ///< 1 byte per pixel, a single-channel image
    rgb,    ///< 3 bytes per pixel, copied as they are into an RGB image
    rgba,   ///< the bytes R, G, B, A per pixel, stored unchanged (not premultiplied) in an ARGB image
};

int BytesPerPixel(PixelLayout layout);

juce::Image::PixelFormat ImageFormatOf(PixelLayout layout);

/** A cleared image of the layout's format. Sides must be 1 to kMaxBitmapSide. */
juce::Image CreateClearedImage(PixelLayout layout, int width, int height);

/** Fills `image` (made by CreateClearedImage for `layout`) from tightly packed rows, top to bottom; `data` holds
    exactly width × height × BytesPerPixel(layout) bytes. */
void CopyPixelsIntoImage(juce::Image& image, PixelLayout layout, const void* data);

} // namespace orx
