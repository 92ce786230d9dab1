#pragma once

#include <cstdint>

#include "core/rc.h"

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

/** The module graph of one patch. */
class SynthState : public RC
{
public:
    /** Host transport as seen by the patch, refreshed once per rendered block. */
    struct TransportInfo
    {
        bool playing = false;
        bool restart = false;
        bool started = false;
        bool stopped = false;
        double tempo = 120.0; ///< beats per minute
    };

    explicit SynthState(float sampleRate) : _sampleRate(sampleRate)
    {
    }

    float GetSampleRate() const noexcept
    {
        return _sampleRate;
    }

private:
    float _sampleRate;
};

} // namespace Voltarium
