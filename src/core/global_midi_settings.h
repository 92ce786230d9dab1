#pragma once

#include <cstdint>

namespace Voltarium
{

/** MIDI preferences that the scripts set for the whole patch; modules that care receive them as a
    GlobalMidiSettingsConsumer. */
struct GlobalMidiSettings
{
    float pitchBendRange = 1.0f / 6.0f; ///< octaves
    bool supportsHighResCC = false;
    bool mpeEnabled = false;
    std::uint8_t mod1 = 1;   ///< controller number of modulation source 1
    std::uint8_t mod2 = 128; ///< controller number of modulation source 2; 128 means none
};

} // namespace Voltarium
