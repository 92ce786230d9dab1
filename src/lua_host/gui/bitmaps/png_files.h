#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace orx
{

/** Largest side, in pixels, of a bitmap the scripts may load or create. Checked before any pixels are allocated,
    so a forged header cannot make the editor reserve gigabytes. */
inline constexpr int kMaxBitmapSide = 16384;

/** Decodes PNG data. A null image when the data is no PNG the decoder reads, or when its header declares a side
    outside 1 to kMaxBitmapSide. The image is ARGB when the PNG has transparency, else RGB. */
juce::Image DecodePNG(const void* data, std::size_t size);

/** Writes the image as PNG into the file, replacing an existing file only once the new data is complete. True when
    the encoder and the file system report success. */
bool SavePNG(const juce::Image& image, const juce::File& file);

} // namespace orx
