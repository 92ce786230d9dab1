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

/** Whether two pictures agree on a grid of every fourth pixel. */
inline bool SamePicture(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); y += 4)
        for (int x = 0; x < a.getWidth(); x += 4)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

/** The picture `capture` takes once it has stayed the same over a few turns of the loop, for a screenshot: a
    window's first paint may show only part of it (a slow build paints the rack before the top bar). After about
    `milliseconds` without rest, the last picture. */
inline juce::Image SettledPicture(const std::function<juce::Image()>& capture, int milliseconds = 5000)
{
    juce::Image last = capture();
    int unchanged = 0;
    PumpUntil(
        [&] {
            juce::Image now = capture();
            unchanged = SamePicture(now, last) ? unchanged + 1 : 0;
            last = now;
            return unchanged >= 5;
        },
        milliseconds);
    return last;
}

} // namespace kx4::testing
