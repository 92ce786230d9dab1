#pragma once

#include "core/synth_state.h"
#include "engine_interface/process_time_info.h"

namespace Voltarium
{

/** Turns the host's transport, seen once per rendered block, into the graph's transport record: playing, the
    one-block started and stopped flags, restart (playback begins at or before where it last was) and tempo. */
class HostTransportTracker
{
public:
    /** Without host transport the record stays as it is and the remembered state is forgotten. */
    void Update(const ProcessTimeInfo* host, SynthState::TransportInfo& record) noexcept
    {
        if (host == nullptr)
        {
            Forget();
            return;
        }
        const bool playing = host->playing;
        record.restart = !_lastPlaying && playing && (_lastPosition < 0.0 || _lastPosition >= host->position);
        if (playing != record.playing)
        {
            record.playing = playing;
            record.started = playing;
            record.stopped = !playing;
        }
        else
        {
            record.started = false;
            record.stopped = false;
        }
        record.tempo = host->tempo;
        _lastPlaying = playing;
        _lastPosition = host->position;
    }

    void Forget() noexcept
    {
        _lastPlaying = false;
        _lastPosition = -1.0;
    }

private:
    bool _lastPlaying = false;
    double _lastPosition = -1.0; ///< negative: no position seen
};

} // namespace Voltarium
