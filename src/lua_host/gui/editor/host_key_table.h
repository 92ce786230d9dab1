#pragma once

#include <cstdint>

namespace orx
{

/** JUCE's key code for a host's virtual key (the VST2 numbering: 1 back, 2 tab, ... 40 to 51 F1 to F12). Keys the
    editor has no name for (clear, pause, next, select, print, snapshot, help), 0 and codes from 52 give 0, so
    only the character of such a key reaches the editor. */
int JuceKeyCodeForHostVirtualKey(std::uint8_t virtualKey) noexcept;

} // namespace orx
