/*
 * Resizes images in two passes, first across the rows and then down the columns, with weights
 * worked out beforehand for each axis. Pixels are decoded to linear floats, combined and encoded
 * again through lookup tables. The public function turns away input the passes can't handle and
 * turns a failed allocation into a null image.
 */
#include "lua_host/gui/bitmaps/image_resampler.h"

#include "lua_host/gui/bitmaps/resample_filters.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace orx
{
namespace
{

// One source sample's share in a destination sample.
struct Tap
{
    int source;
    float weight;
};

using AxisTaps = std::vector<std::vector<Tap>>;

/** For each destination index of one axis, the source indexes and normalised weights that make it. Built once per
    axis and shared by every channel. */
AxisTaps BuildTaps(int sourceSize, int destinationSize, const ResampleFilter& filter)
{
    const double ratio = double(destinationSize) / double(sourceSize);
    // Shrinking widens the kernel so that every source pixel contributes.
    const double kernelScale = ratio >= 1.0 ? 1.0 : ratio;
    // Measured in source pixels: halving the size with a support of 2 gives 2 / 0.5 = 4 on either
    // side.
    const double halfWidth = filter.support / kernelScale;

    AxisTaps taps(static_cast<size_t>(destinationSize));
    for (int i = 0; i < destinationSize; ++i)
    {
        // Maps pixel centres, not corners: when halving, destination 0 lies at 0.5 / 0.5 - 0.5 =
        // 0.5, midway between source pixels 0 and 1.
        const double centre = (i + 0.5) / ratio - 0.5;
        const int first = int(std::floor(centre - halfWidth));
        const int last = int(std::ceil(centre + halfWidth));
        std::vector<Tap>& list = taps[size_t(i)];
        double sum = 0.0;
        for (int j = first; j <= last; ++j)
        {
            const double weight = filter.kernel((j - centre) * kernelScale);
            if (weight == 0.0)
            {
                continue;
            }
            // Positions beyond the border fall on the edge pixel, which can then appear several
            // times in the list; its weights add up.
            list.push_back({std::clamp(j, 0, sourceSize - 1), float(weight)});
            sum += weight;
        }
        if (list.empty() || sum == 0.0)
        {
            // Without usable weights the nearest source pixel is taken whole, which also avoids
            // dividing by a zero sum.
            list.assign(1, {std::clamp(int(std::lround(centre)), 0, sourceSize - 1), 1.0f});
            continue;
        }
        for (Tap& tap : list)
        {
            // Weights that sum to 1 keep a flat area at its value whatever the kernel or scale.
            tap.weight = float(tap.weight / sum);
        }
    }
    return taps;
}

/** Byte to linear light and back, so that no power function runs per sample. */
struct GammaTables
{
    std::array<float, 256> toLinear{};
    std::array<uint8_t, 4096> fromLinear{};

    explicit GammaTables(double gamma)
    {
        for (int i = 0; i < 256; ++i)
        {
            // With gamma 2, byte 128 becomes about 0.252.
            toLinear[size_t(i)] = float(std::pow(i / 255.0, gamma));
        }
        for (int k = 0; k < 4096; ++k)
        {
            const double value = std::trunc(255.0 * std::pow(k / 4096.0, 1.0 / gamma) + 0.5);
            // The argument order matters: max with 0.0 first turns NaN into 0, so the cast gets a
            // value from 0 to 255.
            fromLinear[size_t(k)] = uint8_t(std::min(255.0, std::max(0.0, value)));
        }
    }
};

int ClampedRound(float value, float scale, int maximum)
{
    // Written so that NaN (from a degenerate gamma) lands on 0.
    const float scaled = value * scale + 0.5f;
    if (!(scaled > 0.0f))
    {
        return 0;
    }
    // The limit is tested before the cast, as converting a float too large for int is undefined.
    // With scale 255, 0.5 gives 127.5 + 0.5 = 128.
    return scaled >= float(maximum) ? maximum : int(scaled);
}

uint8_t Unpremultiply(uint8_t colour, uint8_t alpha)
{
    if (alpha == 0)
    {
        return 0;
    }
    if (alpha == 255)
    {
        return colour;
    }
    // Colour 64 at alpha 128 gives 127. The limit is for colours above their alpha, which would
    // otherwise wrap in the byte; images filled from raw script pixels can hold them.
    return uint8_t(std::min(255, colour * 255 / alpha));
}

uint8_t Premultiply(uint8_t colour, uint8_t alpha)
{
    if (alpha == 0)
    {
        return 0;
    }
    if (alpha == 255)
    {
        return colour;
    }
    // Shifting divides by 256, so the result never exceeds alpha: 127 at alpha 128 gives 63. Full
    // alpha returns earlier because 255 would come out here as 254.
    return uint8_t((colour * alpha + 127) >> 8);
}

int ChannelCount(juce::Image::PixelFormat format)
{
    switch (format)
    {
    case juce::Image::SingleChannel:
        return 1;
    case juce::Image::RGB:
        return 3;
    // ARGB takes this branch, matching the final else in ReadRow and WriteRow, which must move as
    // many floats per pixel as this count.
    default:
        return 4;
    }
}

/** One source row as linear channel values, channel-interleaved (R, G, B[, A], or the single channel). */
void ReadRow(const juce::Image::BitmapData& data, juce::Image::PixelFormat format, int y, const GammaTables& gamma,
             float* out)
{
    for (int x = 0; x < data.width; ++x)
    {
        const uint8_t* p = data.getPixelPointer(x, y);
        if (format == juce::Image::SingleChannel)
        {
            *out++ = gamma.toLinear[*p];
        }
        else if (format == juce::Image::RGB)
        {
            const auto* pixel = reinterpret_cast<const juce::PixelRGB*>(p);
            *out++ = gamma.toLinear[pixel->getRed()];
            *out++ = gamma.toLinear[pixel->getGreen()];
            *out++ = gamma.toLinear[pixel->getBlue()];
        }
        else
        {
            const auto* pixel = reinterpret_cast<const juce::PixelARGB*>(p);
            // Colours are divided by alpha before the gamma table, since the curve applies to the
            // actual colour. Alpha itself is only scaled to 0..1, without gamma.
            const uint8_t alpha = pixel->getAlpha();
            *out++ = gamma.toLinear[Unpremultiply(pixel->getRed(), alpha)];
            *out++ = gamma.toLinear[Unpremultiply(pixel->getGreen(), alpha)];
            *out++ = gamma.toLinear[Unpremultiply(pixel->getBlue(), alpha)];
            *out++ = alpha / 255.0f;
        }
    }
}

// Reverses ReadRow and expects the same channel order.
void WriteRow(juce::Image::BitmapData& data, juce::Image::PixelFormat format, int y, const GammaTables& gamma,
              const float* in)
{
    // Full light, 1.0, would index 4096 and is held at 4095, the last entry.
    const auto colour = [&gamma](float v) { return gamma.fromLinear[size_t(ClampedRound(v, 4096.0f, 4095))]; };
    for (int x = 0; x < data.width; ++x)
    {
        uint8_t* p = data.getPixelPointer(x, y);
        if (format == juce::Image::SingleChannel)
        {
            *p = colour(*in++);
        }
        else if (format == juce::Image::RGB)
        {
            const uint8_t r = colour(in[0]);
            const uint8_t g = colour(in[1]);
            const uint8_t b = colour(in[2]);
            in += 3;
            reinterpret_cast<juce::PixelRGB*>(p)->setARGB(255, r, g, b);
        }
        else
        {
            // Alpha is rounded first, because the colours must be premultiplied by the byte that
            // is actually stored.
            const auto alpha = uint8_t(ClampedRound(in[3], 255.0f, 255));
            const uint8_t r = Premultiply(colour(in[0]), alpha);
            const uint8_t g = Premultiply(colour(in[1]), alpha);
            const uint8_t b = Premultiply(colour(in[2]), alpha);
            in += 4;
            reinterpret_cast<juce::PixelARGB*>(p)->setARGB(alpha, r, g, b);
        }
    }
}

// Requires a valid source and positive sizes, which ResampleImage checks. Going axis by axis costs
// each sample the sum of the two tap counts rather than their product.
juce::Image Resample(const juce::Image& source, int width, int height, const ResampleFilter& filter, double gamma)
{
    const juce::Image::PixelFormat format = source.getFormat();
    const int channels = ChannelCount(format);
    const int sourceWidth = source.getWidth();
    const int sourceHeight = source.getHeight();

    const AxisTaps columns = BuildTaps(sourceWidth, width, filter);
    const AxisTaps rows = BuildTaps(sourceHeight, height, filter);
    const GammaTables tables(gamma);

    // Horizontal pass over every source row, then the vertical pass over its results.
    std::vector<float> sourceRow(size_t(sourceWidth) * size_t(channels));
    // Holds the destination's width but the source's height. It must start at zero because the
    // loop below adds to it. Values may leave 0..1 here and are not limited until the second pass
    // is done.
    std::vector<float> across(size_t(width) * size_t(sourceHeight) * size_t(channels));
    {
        const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < sourceHeight; ++y)
        {
            ReadRow(in, format, y, tables, sourceRow.data());
            float* out = across.data() + size_t(y) * size_t(width) * size_t(channels);
            for (int x = 0; x < width; ++x)
            {
                for (const Tap& tap : columns[size_t(x)])
                {
                    const float* s = sourceRow.data() + size_t(tap.source) * size_t(channels);
                    for (int c = 0; c < channels; ++c)
                    {
                        out[c] += s[c] * tap.weight;
                    }
                }
                out += channels;
            }
        }
    }

    juce::Image result(format, width, height, true);
    juce::Image::BitmapData out(result, juce::Image::BitmapData::writeOnly);
    std::vector<float> row(size_t(width) * size_t(channels));
    const size_t stride = size_t(width) * size_t(channels);
    for (int y = 0; y < height; ++y)
    {
        // The buffer is reused for each row and accumulated into, so the last row's sums must go.
        std::fill(row.begin(), row.end(), 0.0f);
        for (const Tap& tap : rows[size_t(y)])
        {
            const float* s = across.data() + size_t(tap.source) * stride;
            for (size_t i = 0; i < stride; ++i)
            {
                row[i] += s[i] * tap.weight;
            }
        }
        for (float& v : row)
        {
            // Kernels with negative weights can overshoot at sharp edges. NaN passes through this
            // clamp and becomes 0 in ClampedRound.
            v = std::clamp(v, 0.0f, 1.0f);
        }
        WriteRow(out, format, y, tables, row.data());
    }
    return result;
}

} // namespace

juce::Image ResampleImage(const juce::Image& source, int width, int height, std::string_view filterName, double gamma)
{
    if (std::max(source.getWidth(), source.getHeight()) > kMaxResampleSide)
    {
        kx4::os::LogTextToOutput("Image is too large!\n");
        return {};
    }
    const ResampleFilter* filter = FindResampleFilter(filterName);
    // A null source or a size below 1 ends here too, with the same message; BuildTaps would
    // otherwise divide by zero.
    if (filter == nullptr || !source.isValid() || width <= 0 || height <= 0)
    {
        kx4::os::LogTextToOutput("Out of memory!\n");
        return {};
    }
    try
    {
        // The working buffers are vectors, so running out of memory arrives as bad_alloc and they
        // free themselves; other exceptions reach the caller.
        return Resample(source, width, height, *filter, gamma);
    }
    catch (const std::bad_alloc&)
    {
        kx4::os::LogTextToOutput("Out of memory!\n");
        return {};
    }
}

} // namespace orx
