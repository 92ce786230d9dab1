// The output-chain delay as it was before its steady blocks ran in stages, kept to compare the sound against.

#include "modules/effects/reference_standard_delay.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/rate_sized_storage.h"

namespace nd4::reference
{

namespace
{

// In control units: after the factor 0.1 in the loop, this is a gain of 2.
constexpr float kGainLimit = 20.0f;
constexpr double kCutoffRadiansPerSecond = 1643.842; // 2 pi x 261.62558
constexpr float kBypassAbove = 0.45f;                // of the sample rate
constexpr float kLoopGuard = 1e-22f;
constexpr float kPi = 3.1415927f;
/** Frame counts are kept below 2^52, where doubles still hold whole numbers; the mask does the rest. */
constexpr double kMaxDelayFrames = 4503599627370496.0;

/** Raises a flag for as long as one block is being computed. */
class BlockInProgress
{
public:
    // Tied to scope, so the flag drops on the early return of an empty block as well. SetMaxDelay
    // asserts on it.
    explicit BlockInProgress(std::atomic<bool>& flag) noexcept : _flag(flag)
    {
        _flag.store(true, std::memory_order_relaxed);
    }
    ~BlockInProgress() { _flag.store(false, std::memory_order_relaxed); }
    BlockInProgress(const BlockInProgress&) = delete;
    BlockInProgress& operator=(const BlockInProgress&) = delete;

private:
    std::atomic<bool>& _flag;
};

std::uint64_t PowerOfTwoAtLeast(std::uint64_t n) noexcept
{
    std::uint64_t length = 1;
    while (length < n)
    {
        length <<= 1;
    }
    return length;
}

} // namespace

StandardDelay::StandardDelay(float rate) : Module<StandardDelay>(rate)
{
    AllocateLines();
}

std::uint64_t StandardDelay::LineLengthFor(float sampleRate) const noexcept
{
    // Rounds to the nearest frame. 2 s at 48000 Hz is 96000, which becomes a line of 131072; NaN
    // or a product of at most 1 gives a line of one frame.
    const double wanted = std::trunc(static_cast<double>(_maxDelay) * static_cast<double>(sampleRate) + 0.5);
    const double limited = wanted > 1.0 ? std::min(wanted, static_cast<double>(kMaxLineLength)) : 1.0;
    return PowerOfTwoAtLeast(static_cast<std::uint64_t>(limited));
}

void StandardDelay::ReserveForSampleRate(float rate)
{
    // Uses the coming rate and fills only the spares, so the running lines and `_mask` still match
    // until AllocateLines swaps them.
    const std::size_t length = static_cast<std::size_t>(LineLengthFor(rate));
    ReserveSpare(_lineA, _spareA, length);
    ReserveSpare(_lineB, _spareB, length);
}

void StandardDelay::AllocateLines()
{
    const std::size_t length = static_cast<std::size_t>(LineLengthFor(sampleRate));
    SizeFromSpare(_lineA, _spareA, length);
    SizeFromSpare(_lineB, _spareB, length);
    // The mask must change together with the lines. The write position may stay, because
    // ProcessBlock masks it before its first use.
    _mask = length - 1;
    ClearLines();
}

void StandardDelay::ClearLines() noexcept
{
    std::fill(_lineA.begin(), _lineA.end(), 0.0f);
    std::fill(_lineB.begin(), _lineB.end(), 0.0f);
}

// Returns 1 for a key it handled and 0 for an unknown one. A changed pan mode is picked up by the
// next block.
int StandardDelay::Message(const char* key, double value, void*)
{
    if (IsMessageKey(key, kSetMaxDelayKey))
    {
        SetMaxDelay(static_cast<float>(value));
        return 1;
    }
    if (IsMessageKey(key, kSetPanLegacyModeKey))
    {
        _legacyPan = value != 0.0;
        return 1;
    }
    return 0;
}

void StandardDelay::SetMaxDelay(float seconds)
{
    assert(!_processing.load(std::memory_order_relaxed) && "SetMaxDelay re-sizes the lines: not during a block");
    // Zero, negative and NaN values are ignored, and so is the current length, which would
    // otherwise wipe the running echoes for nothing.
    if (seconds > 0.0f && seconds != _maxDelay)
    {
        _maxDelay = seconds;
        AllocateLines();
    }
}

StandardDelay::PanGains StandardDelay::PanGainsFor(float pan) const noexcept
{
    const float p = LimitTo(NumberOr(pan, 0.0f) / 5.0f, -1.0f, 1.0f);
    if (_legacyPan)
    {
        // The older law only balances, with no cross-feed: centre gives both sides about 0.707,
        // full right gives 0 and 1.
        const float angle = p * kPi / 4.0f;
        return {std::sin(angle + 3.0f * kPi / 4.0f), 0.0f, std::sin(angle + kPi / 4.0f), 0.0f};
    }
    if (p >= 0.0f)
    {
        // The far side keeps its full level while the near one moves across. A pan of 2.5 gives p
        // = 0.5: left goes half to line A and half to line B, right stays whole in B.
        return {1.0f - p, 0.0f, 1.0f, p};
    }
    return {1.0f, -p, 1.0f + p, 0.0f};
}

std::uint64_t StandardDelay::DelayFrames(float exponent) const noexcept
{
    // An exponent of -1 at 48000 Hz gives 24000 frames.
    const double frames = std::trunc(std::exp2(static_cast<double>(exponent)) * static_cast<double>(sampleRate) + 0.5);
    // NaN and negative give 0, infinity the largest count.
    if (!(frames > 0.0))
    {
        return 0;
    }
    return static_cast<std::uint64_t>(frames < kMaxDelayFrames ? frames : kMaxDelayFrames);
}

void StandardDelay::ProcessBlock(std::size_t frames) noexcept
{
    const BlockInProgress inProgress(_processing);
    const float* inL = inAudioLeft.Samples();
    const float* inR = inAudioRight.Samples();

    // Exchanging takes the request and lowers the flag in one step, so a request arriving just
    // after is kept for the next block. The lines are wiped here, between frames, and not while
    // the loop reads them.
    if (_clearRequested.exchange(false, std::memory_order_acq_rel))
    {
        ClearLines();
    }

    // The loop's gain stays at or below 1 whatever the input says.
    const float feedback = LimitTo(NumberOr(inFeedback.Read() * 0.1f, 0.0f), -1.0f, 1.0f);

    if (resetPending)
    {
        // A reset clears only the filter memories; the echoes in the lines go through the separate
        // clear request.
        resetPending = false;
        _stateA = 0.0f;
        _stateB = 0.0f;
    }

    const float c = std::exp2(inCutoff.Read());
    if (kBypassAbove * sampleRate >= kMiddleCHz * c)
    {
        // One-pole decay per frame: at 48000 Hz and exponent 0, e is about 0.966 and f about
        // 0.034. Their sum of 1 keeps the gain for constant signals at 1, so the filter adds none
        // to the loop.
        _e = static_cast<float>(std::exp(-kCutoffRadiansPerSecond * static_cast<double>(c) / sampleRate));
        _f = 1.0f - _e;
    }
    else
    {
        // From here the filter passes its input straight through. A NaN cutoff also fails the
        // comparison and ends up here.
        _e = 0.0f;
        _f = 1.0f;
    }

    const float delayPrevious = inDelay.PreviousFirstReadAware();
    const float delayCurrent = inDelay.Read();
    const float dryPrevious = LimitTo(inDry.PreviousFirstReadAware(), 0.0f, kGainLimit);
    const float dryCurrent = LimitTo(inDry.Read(), 0.0f, kGainLimit);
    const float wetPrevious = LimitTo(inWet.PreviousFirstReadAware(), 0.0f, kGainLimit);
    const float wetCurrent = LimitTo(inWet.Read(), 0.0f, kGainLimit);
    const PanGains panPrevious = PanGainsFor(inPan.PreviousFirstReadAware());
    const PanGains panCurrent = PanGainsFor(inPan.Read());

    // The controls have been read and a clear or reset done by now; only the ramps and the loop
    // need frames.
    if (frames == 0)
    {
        return;
    }

    // The exponent is ramped, not the time, so the delay glides by ratio: halfway from -2 to 0 it
    // is 0.5 s, not 0.625 s.
    BlockRamp delay(delayPrevious, delayCurrent, frames);
    BlockRamp dry(dryPrevious, dryCurrent, frames);
    BlockRamp wet(wetPrevious, wetCurrent, frames);
    BlockRamp leftToA(panPrevious.leftToA, panCurrent.leftToA, frames);
    BlockRamp rightToA(panPrevious.rightToA, panCurrent.rightToA, frames);
    BlockRamp rightToB(panPrevious.rightToB, panCurrent.rightToB, frames);
    BlockRamp leftToB(panPrevious.leftToB, panCurrent.leftToB, frames);

    float* const lineA = _lineA.data();
    float* const lineB = _lineB.data();
    const std::uint64_t mask = _mask;
    // A power of two, so adding it does not change a masked position.
    const std::uint64_t length = mask + 1;
    const float e = _e;
    const float f = _f;
    float sA = _stateA;
    float sB = _stateB;
    std::uint64_t position = _writePosition;

    // A steady time costs one exponential per block instead of one per frame.
    const bool steadyDelay = delay.IsSteady();
    std::uint64_t delayFrames = DelayFrames(delayPrevious);

    for (std::size_t i = 0; i < frames; ++i)
    {
        const float delayNow = delay.Next();
        if (!steadyDelay)
        {
            delayFrames = DelayFrames(delayNow);
        }
        // Advances before use, so the stored position is that of the last frame written.
        position = (position + 1) & mask;
        // A delay beyond the line folds back by whole lengths: with length 8 and position 2,
        // delays of 5 and 13 both read slot 5, as the unsigned wrap agrees with the mask.
        const std::uint64_t read = (length + position - delayFrames) & mask;
        // Read before this frame is stored, since the feedback below needs the old values.
        const float a = lineA[read];
        const float b = lineB[read];
        const float xL = inL[i];
        const float xR = inR[i];

        // Input and feedback are filtered together before they are stored, so the first echo is
        // already low-passed and each repeat gets duller. The dry signal bypasses the filter.
        sA = e * sA + kLoopGuard + f * (feedback * a + leftToA.Next() * xL + rightToA.Next() * xR);
        sB = e * sB + kLoopGuard + f * (feedback * b + rightToB.Next() * xR + leftToB.Next() * xL);
        lineA[position] = sA;
        lineB[position] = sB;

        // Gains first: dry 10 is then exactly 1, so the default settings pass the input unchanged.
        const float dryGain = dry.Next() * 0.1f;
        const float wetGain = wet.Next() * 0.1f;
        outAudioLeft.samples[i] = xL * dryGain + a * wetGain;
        outAudioRight.samples[i] = xR * dryGain + b * wetGain;
    }
    outAudioLeft.MarkWritten();
    outAudioRight.MarkWritten();

    // The loop works on local copies; without this write-back the next block would repeat from the
    // old state and position.
    _stateA = sA;
    _stateB = sB;
    _writePosition = position;
}

} // namespace nd4::reference
