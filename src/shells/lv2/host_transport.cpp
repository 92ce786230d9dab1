/*
 * Keeps a running musical position that host updates correct and processed frames move on. Apply
 * overwrites the fields an update gives, Advance extrapolates from them, and both end in Publish,
 * which rebuilds the struct that TimeInfo() returns by reference.
 */
#include "shells/lv2/host_transport.h"

#include <algorithm>
#include <cmath>

namespace kx4::lv2
{
namespace
{

bool Usable(const std::optional<double>& value) noexcept
{
    return value.has_value() && std::isfinite(*value);
}

} // namespace

// A zero, negative or NaN rate becomes 44100, so Advance does not divide by zero.
HostTransport::HostTransport(double sampleRate) noexcept : sampleRate_(sampleRate > 0.0 ? sampleRate : 44100.0)
{
    Publish();
}

void HostTransport::Apply(const PositionUpdate& update) noexcept
{
    if (Usable(update.beatsPerMinute) && *update.beatsPerMinute > 0.0)
        tempo_ = *update.beatsPerMinute;
    if (Usable(update.beatsPerBar) && *update.beatsPerBar > 0.0)
        beatsPerBar_ = *update.beatsPerBar;
    if (Usable(update.beatUnit) && *update.beatUnit > 0.0)
        beatUnit_ = *update.beatUnit;
    if (Usable(update.speed))
        speed_ = *update.speed;
    if (Usable(update.frame) && *update.frame >= 0.0)
        frame_ = *update.frame;
    // Computed after the new signature is stored, since bar and beat count in it. In 6/8 a beat is
    // 0.5 quarters, so bar 2, beat 3 gives 2 * 6 * 0.5 + 1.5 = 7.5.
    const double quartersPerBeat = 4.0 / beatUnit_;
    if (Usable(update.bar) && *update.bar >= 0.0)
    {
        barStart_ = *update.bar * beatsPerBar_ * quartersPerBeat;
        barsKnown_ = true;
        quarters_ = barStart_ + (Usable(update.barBeat) ? std::max(*update.barBeat, 0.0) * quartersPerBeat : 0.0);
    }
    else if (Usable(update.barBeat))
    {
        // Without a bar number, the beat counts from the last bar start held.
        quarters_ = barStart_ + std::max(*update.barBeat, 0.0) * quartersPerBeat;
    }
    Publish();
}

void HostTransport::Advance(std::uint32_t frames) noexcept
{
    frame_ += static_cast<double>(frames) * speed_;
    // At 120 BPM in 4/4 and speed 1, 48000 frames at 48 kHz add 2 quarters.
    quarters_ += static_cast<double>(frames) * speed_ * tempo_ * (4.0 / beatUnit_) / (60.0 * sampleRate_);
    // The bar start follows whole bars, so that a host that sends no new position still reads a current bar.
    const double barLength = beatsPerBar_ * 4.0 / beatUnit_;
    // One block may cross several bars: from bar start 0 with length 4, position 9 moves it to 8.
    if (barLength > 0.0 && quarters_ >= barStart_ + barLength)
        barStart_ += std::floor((quarters_ - barStart_) / barLength) * barLength;
    Publish();
}

void HostTransport::Publish() noexcept
{
    info_ = VstTimeInfo{};
    info_.samplePos = frame_;
    info_.sampleRate = sampleRate_;
    info_.ppqPos = quarters_;
    info_.tempo = tempo_;
    info_.barStartPos = barStart_;
    info_.timeSigNumerator = static_cast<VstInt32>(std::lround(beatsPerBar_));
    info_.timeSigDenominator = static_cast<VstInt32>(std::lround(beatUnit_));
    info_.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | (barsKnown_ ? kVstBarsValid : 0) |
                  (Playing() ? kVstTransportPlaying : 0);
}

} // namespace kx4::lv2
