#pragma once

// Waiting on the JUCE message loop in tests that open windows: editors paint and answer clicks only while the loop
// runs, so a test pumps it until what it waits for shows, or gives up after a while.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace kx4::testing
{

/** Runs the message loop for about `milliseconds`. */
inline void Pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

/** Runs the message loop until `done` or about `milliseconds`; whether `done` came. */
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    constexpr int kStep = 30;
    for (int waited = 0; waited < milliseconds; waited += kStep)
    {
        if (done())
            return true;
        Pump(kStep);
    }
    return done();
}

/** How many colours a picture shows, on a grid of every fourth pixel: an unpainted window shows one or two. */
inline int DistinctColours(const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.insert(image.getPixelAt(x, y).getARGB());
    return static_cast<int>(colours.size());
}

} // namespace kx4::testing
