/*
 * Blurs an image with a small fixed kernel, computed once and then reused by every call. Each
 * destination pixel is the weighted sum of the source pixels around it, taken byte by byte, so the
 * same loop serves one to four bytes per pixel.
 */
#include "lua_host/gui/bitmaps/image_blur.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orx
{
namespace
{

constexpr int kSize = 6;
// The even size has no true middle: offsets run from -3 to 2, one pixel further left and up than
// right and down.
constexpr int kCentre = kSize / 2;

std::array<float, kSize * kSize> GaussianWeights()
{
    std::array<float, kSize * kSize> weights{};
    double sum = 0.0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const int dx = x - kCentre;
            const int dy = y - kCentre;
            const double w = std::exp(-(dx * dx + dy * dy) / 18.0);
            weights[size_t(y * kSize + x)] = float(w);
            sum += w;
        }
    }
    for (float& w : weights)
    {
        // With a sum of 1, a flat area away from the borders keeps its value.
        w = float(w / sum);
    }
    return weights;
}

} // namespace

void BlurImageInto(juce::Image& destination, const juce::Image& source)
{
    // Written out rather than left to the framework's convolution, whose single-channel path reads the wrong
    // pixels (and past the row) at the left border.
    static const std::array<float, kSize * kSize> weights = GaussianWeights();
    // The destination needs pixels of its own, because later pixels still read source neighbours
    // of those already written.
    jassert(destination.getBounds() == source.getBounds() && destination.getFormat() == source.getFormat());

    const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(destination, juce::Image::BitmapData::writeOnly);
    const int bytes = in.pixelStride;
    for (int y = 0; y < out.height; ++y)
    {
        for (int x = 0; x < out.width; ++x)
        {
            std::array<float, 4> sums{};
            for (int ky = 0; ky < kSize; ++ky)
            {
                const int sy = y + ky - kCentre;
                if (sy < 0 || sy >= in.height)
                {
                    // The weights skipped here are not shared out among the rest, so borders fade:
                    // pixel (0, 0) uses only 9 of the 36 weights.
                    continue;
                }
                for (int kx = 0; kx < kSize; ++kx)
                {
                    const int sx = x + kx - kCentre;
                    if (sx < 0 || sx >= in.width)
                    {
                        continue;
                    }
                    const float w = weights[size_t(ky * kSize + kx)];
                    const uint8_t* p = in.getPixelPointer(sx, sy);
                    for (int b = 0; b < bytes; ++b)
                    {
                        sums[size_t(b)] += w * p[b];
                    }
                }
            }
            uint8_t* d = out.getPixelPointer(x, y);
            for (int b = 0; b < bytes; ++b)
            {
                // The limit catches float rounding above 255; no lower limit is needed, as weights
                // and bytes are not negative.
                d[b] = uint8_t(std::min(255, juce::roundToInt(sums[size_t(b)])));
            }
        }
    }
}

} // namespace orx
