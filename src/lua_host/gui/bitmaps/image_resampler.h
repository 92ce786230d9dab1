#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string_view>

namespace orx
{

/** Largest side, in pixels, of an image the resampler takes. */
inline constexpr int kMaxResampleSide = 16384;

/** Resamples `source` to `width` × `height` with the named filter (see FindResampleFilter), in the linear light
    given by `gamma`: colour bytes enter as (byte/255)^gamma and leave through the inverse curve. Borders are
    clamped. ARGB images are resampled un-premultiplied, with alpha as its own channel, and premultiplied again;
    single-channel images are treated as one colour channel.

    Returns an image of the source's format, or a null image after writing "Image is too large!" (a source side
    above kMaxResampleSide) or "Out of memory!" (an unknown filter, or memory ran out) to the standard output. */
juce::Image ResampleImage(const juce::Image& source, int width, int height, std::string_view filterName, double gamma);

} // namespace orx
