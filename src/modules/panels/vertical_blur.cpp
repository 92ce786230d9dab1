/*
 * Blurs the first column of an image vertically and repeats the result across the whole width,
 * slightly faded. Each row is computed once from a copy of that column, with the same weights for
 * all four channels.
 */
#include "modules/panels/vertical_blur.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace VoltariumGUI
{

void ApplyVerticalBlur(juce::Image& image)
{
    if (!image.isValid())
        return;
    if (image.getFormat() != juce::Image::ARGB)
    {
        // The exchange returns the earlier value, so a single caller logs even when several
        // threads get here together.
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true))
            kx4::os::LogText("ApplyVerticalBlur: unsupported pixel format.\n");
        return;
    }
    // The weights add up to 100, so the divisor 10000 below takes out both their percentage and
    // that of the 95: a uniform 200 gives 20000 * 95 / 10000 = 190.
    static constexpr std::array<int, 7> kWeights = {11, 14, 16, 18, 16, 14, 11};
    static constexpr int kReach = 3;
    static constexpr int kChannels = 4;

    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
    const int height = pixels.height;
    // The profile is read from a copy of column 0, so each column is written from the same source and an image one
    // pixel wide needs no column to copy back from.
    std::vector<std::uint8_t> profile(static_cast<std::size_t>(height) * kChannels);
    for (int row = 0; row < height; ++row)
        std::copy_n(pixels.getPixelPointer(0, row), kChannels, profile.begin() + row * kChannels);

    for (int row = 0; row < height; ++row)
    {
        std::array<std::uint8_t, kChannels> blurred{};
        for (int channel = 0; channel < kChannels; ++channel)
        {
            int sum = 0;
            for (int tap = -kReach; tap <= kReach; ++tap)
            {
                const int source = row + tap;
                // The weight of a skipped tap is not made up for, so the edges fade: with a
                // uniform 200 over four or more rows, row 0 keeps 59 of the 100 and gives 112.
                if (source >= 0 && source < height)
                    sum += kWeights[static_cast<std::size_t>(tap + kReach)] * profile[source * kChannels + channel];
            }
            blurred[static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(std::min(sum * 95 / 10000, 255));
        }
        for (int column = 0; column < pixels.width; ++column)
            std::copy(blurred.begin(), blurred.end(), pixels.getPixelPointer(column, row));
    }
}

} // namespace VoltariumGUI
