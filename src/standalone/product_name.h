#pragma once

namespace orx
{

/** What the standalone calls itself: its window title (after the patch's name), and the JACK client name other
    programs see (the JUCE library is built with the same text as its JACK client name). */
constexpr const char* kStandaloneProductName = "Voltarium KX-4";

} // namespace orx
