#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

namespace kx4::testing
{

/** Pixels that differ by more than a little (the sum of the channels' differences above 48) between two pictures,
    over the area they share: what a person would see change, not the framework's rounding. */
inline int DifferingPixels(const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min(a.getWidth(), b.getWidth()); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            if (std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                    std::abs(p.getBlue() - q.getBlue()) > 48)
                ++count;
        }
    return count;
}

} // namespace kx4::testing
