#pragma once

// The host's transport as an LV2 host tells it (time:Position objects on the event input, sent when it changes)
// turned into the VST2 time info the engine asks for. Between two positions the transport runs on by itself at the
// last tempo and speed. Positions are counted in quarter notes, as the engine expects them.

#include "platform/vst2/vst2_time_info.h"

#include <cstdint>
#include <optional>

namespace kx4::lv2
{

/** The fields of one time:Position; a field the host left out is empty. */
struct PositionUpdate
{
    std::optional<double> bar;            // time:bar, counted from 0
    std::optional<double> barBeat;        // time:barBeat, beats into the bar
    std::optional<double> beatsPerBar;    // time:beatsPerBar
    std::optional<double> beatUnit;       // time:beatUnit, 4 for quarter notes
    std::optional<double> beatsPerMinute; // time:beatsPerMinute
    std::optional<double> speed;          // time:speed, 0 when stopped, 1 when playing
    std::optional<double> frame;          // time:frame
};

class HostTransport
{
public:
    explicit HostTransport(double sampleRate) noexcept;

    /** Takes what a position gives; meaningless values (a tempo of 0, a negative bar length) are left out. */
    void Apply(const PositionUpdate& update) noexcept;

    /** Moves on by `frames` at the current tempo and speed. */
    void Advance(std::uint32_t frames) noexcept;

    /** The time info for the block that starts now. */
    const VstTimeInfo& TimeInfo() const noexcept { return info_; }

    bool Playing() const noexcept { return speed_ != 0.0; }

private:
    void Publish() noexcept;

    double sampleRate_;
    double tempo_ = 120.0;
    double beatsPerBar_ = 4.0;
    double beatUnit_ = 4.0;
    double speed_ = 0.0;
    double frame_ = 0.0;
    double quarters_ = 0.0;   // position in quarter notes
    double barStart_ = 0.0;   // the current bar's start in quarter notes
    bool barsKnown_ = false;
    VstTimeInfo info_{};
};

} // namespace kx4::lv2
