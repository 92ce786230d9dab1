// The VCA as it was before its channels ran in one loop, kept to compare the sound against.

#include "modules/mixing/reference_multi_channel_vca.h"

#include <cmath>

#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/hybrid_input.h"

namespace nd4::reference
{

namespace
{

// Renders a VCA whose channels share one gain per frame. ProcessBlock reads bias and mode, applies
// a pending reset, updates the LEDs and then takes the cheapest path that fits: silence, a single
// frame, or a full block. For the full block, ComputeGains first fills a gain array from the bias,
// the dynamics and the two smoothed controls, and each channel then multiplies its signal by that
// array. The smoother states carry over between blocks and also decide when the silent path may be
// taken.
constexpr float kLedOn = 10.0f;
/** Below this a smoother with no input settles to exactly 0, so the zero-gain shortcut can take over. */
constexpr float kSettledState = 1e-7f;
/** Times at or below this pass the input through. */
constexpr float kShortestTime = 0.000001f;

} // namespace

template <std::size_t Channels>
MultiChannelVCA<Channels>::Smoother::Smoother(float sampleRate) noexcept : rate(sampleRate)
{
    SetCoefficients();
}

// The two coefficients add up to 1, so a steady control settles at its own value. With a time of
// 0.001 s at 44100 Hz, feedback is exp(-1/44.1), about 0.978, and direct about 0.022. Time 0 gives
// feedback 0 and avoids a division by zero.
template <std::size_t Channels>
void MultiChannelVCA<Channels>::Smoother::SetCoefficients() noexcept
{
    feedback = time > kShortestTime
                   ? static_cast<float>(std::exp(-static_cast<double>(numerator) /
                                                 (static_cast<double>(time) * static_cast<double>(rate))))
                   : 0.0f;
    direct = 1.0f - feedback;
}

template <std::size_t Channels>
MultiChannelVCA<Channels>::MultiChannelVCA(float rate) : Base(rate), _smoothers{Smoother(rate), Smoother(rate)}
{
    for (OutputBuffer& output : outSignal)
    {
        output.constantCapable = true;
    }
}

template <std::size_t Channels>
int MultiChannelVCA<Channels>::ModeOf(float value) noexcept
{
    // Limiting comes first, so out-of-range values land on mode 0 or 2; adding 0.5 before
    // truncation makes 0.49 select 0 and 0.5 select 1.
    return static_cast<int>(LimitTo(value, 0.0f, 2.0f) + 0.5f);
}

template <std::size_t Channels>
void MultiChannelVCA<Channels>::ApplyMode(int mode) noexcept
{
    const float time = mode == kRing ? 0.0f : kSmoothingSeconds;
    for (Smoother& smoother : _smoothers)
    {
        // Recomputes only when the time differs, which avoids the exponential on a change between
        // modes 0 and 1. The smoother state is kept.
        if (smoother.time != time)
        {
            smoother.time = time;
            smoother.SetCoefficients();
        }
    }
}

template <std::size_t Channels>
void MultiChannelVCA<Channels>::ProcessBlock(std::size_t frames) noexcept
{
    // The bias ramps from b0 towards b1 over the block.
    const float b0 = inBias.PreviousFirstReadAware();
    const float b1 = inBias.Read();

    const bool modeChanged = inMode.IsFirstRead() || inMode.Peek() != inMode.PreviousPlain();
    const int mode = ModeOf(inMode.Read());

    // Runs before the zero-gain test, so smoothers cleared here can already allow the silent path
    // in this block.
    if (this->resetPending)
    {
        this->resetPending = false;
        for (Smoother& smoother : _smoothers)
        {
            if (smoother.rate != this->sampleRate)
            {
                smoother.rate = this->sampleRate;
                smoother.SetCoefficients();
            }
            smoother.state = 0.0f;
        }
    }

    outModeUnipolarLed.Update(mode == kUnipolar ? kLedOn : 0.0f);
    outModeBipolarLed.Update(mode == kBipolar ? kLedOn : 0.0f);
    outModeRingLed.Update(mode == kRing ? kLedOn : 0.0f);

    const float k = mode == kUnipolar ? 0.1f : 0.2f;
    const float lowest = mode == kUnipolar ? 0.0f : -kHighestGain;
    if (modeChanged)
    {
        ApplyMode(mode);
    }

    const bool controlsSilent = inAmplitude1.IsSilent(frames) && inAmplitude2.IsSilent(frames);
    // Both ends of the bias ramp must be 0, and both smoothers fully settled; otherwise a fade or
    // a decaying control would be cut off.
    const bool zeroGain =
        controlsSilent && _smoothers[0].state == 0.0f && _smoothers[1].state == 0.0f && b0 == 0.0f && b1 == 0.0f;

    bool allSignalsSilent = true;
    for (const HybridInputBuffer& input : inSignal)
    {
        allSignalsSilent = allSignalsSilent && input.IsSilent(frames);
    }
    // The LEDs are already updated by now. This return leaves the smoothers where they are and
    // inDynamics unread.
    if (zeroGain || allSignalsSilent)
    {
        for (OutputBuffer& output : outSignal)
        {
            output.WriteSilence(frames);
        }
        return;
    }

    bool allSingle = true;
    for (const OutputBuffer& output : outSignal)
    {
        allSingle = allSingle && output.NeedsFirstSampleOnly();
    }
    // With no output needing more than one sample, the gain uses the new bias and the unsmoothed
    // first control values, and the smoothers do not advance.
    if (allSingle)
    {
        const float sum = b1 + FirstValue(inAmplitude1) + FirstValue(inAmplitude2);
        const float gain = LimitTo(std::exp2(inDynamics.Read()) * k * sum, lowest, kHighestGain);
        for (std::size_t c = 0; c < Channels; ++c)
        {
            outSignal[c].samples[0] = LimitTo(FirstValue(inSignal[c]) * gain, -kOutputLimit, kOutputLimit);
            outSignal[c].MarkWritten();
        }
        return;
    }

    // Holds one gain per frame, so frames must not exceed kAudioBufferSize.
    float gains[kAudioBufferSize];
    ComputeGains(gains, frames, mode, k, lowest, b0, b1,
                 controlsSilent && _smoothers[0].state == 0.0f && _smoothers[1].state == 0.0f);

    for (std::size_t c = 0; c < Channels; ++c)
    {
        OutputBuffer& output = outSignal[c];
        const float* in = inSignal[c].Samples();
        const std::size_t step = inSignal[c].ReadStep();
        if (output.NeedsFirstSampleOnly())
        {
            // Only sample 0 is read: it carries the block's last frame.
            if (frames > 0)
            {
                const std::size_t last = frames - 1;
                output.samples[0] = LimitTo(in[last * step] * gains[last], -kOutputLimit, kOutputLimit);
            }
        }
        else if (step == 0)
        {
            // A read step of 0 means one value stands for the whole block, so only in[0] is read.
            const float s = in[0];
            for (std::size_t i = 0; i < frames; ++i)
            {
                output.samples[i] = LimitTo(s * gains[i], -kOutputLimit, kOutputLimit);
            }
        }
        else
        {
            for (std::size_t i = 0; i < frames; ++i)
            {
                output.samples[i] = LimitTo(in[i] * gains[i], -kOutputLimit, kOutputLimit);
            }
        }
        output.MarkWritten();
    }
}

template <std::size_t Channels>
void MultiChannelVCA<Channels>::ComputeGains(float* gains, std::size_t frames, int mode, float k, float lowest,
                                             float b0, float b1, bool controlsIdle) noexcept
{
    // Keeps the step divisions valid when frames is 0.
    const float n = frames > 0 ? static_cast<float>(frames) : 1.0f;
    const float dPrevious = inDynamics.PreviousFirstReadAware();
    const float d1 = inDynamics.Read();
    // In ring mode the ramp starts at its target, so the step is 0 and a dynamics change applies
    // from the first frame.
    const float d0 = mode == kRing ? d1 : dPrevious;
    const float dStep = (d1 - d0) / n;
    const float bStep = (b1 - b0) / n;
    // 2^d once per block unless "inDynamics" moves.
    const bool steady = dStep == 0.0f;
    const float steadyScale = std::exp2(d0) * k;

    if (controlsIdle)
    {
        // Silent controls and settled smoothers stay at exactly 0 for the whole block.
        for (std::size_t i = 0; i < frames; ++i)
        {
            const float fi = static_cast<float>(i);
            const float scale = steady ? steadyScale : std::exp2(d0 + fi * dStep) * k;
            gains[i] = LimitTo(scale * (b0 + fi * bStep), lowest, kHighestGain);
        }
        return;
    }

    Smoother& sa = _smoothers[0];
    Smoother& sb = _smoothers[1];
    const float* a = inAmplitude1.Samples();
    const float* b = inAmplitude2.Samples();
    const std::size_t stepA = inAmplitude1.ReadStep();
    const std::size_t stepB = inAmplitude2.ReadStep();
    float stateA = sa.state;
    float stateB = sb.state;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float va = a[i * stepA];
        const float vb = b[i * stepB];
        // An exponential decay would stay above 0 for a long time and hold off the silent path, so
        // a small state with no input becomes exactly 0. At 44100 Hz, a state of 5 takes about 780
        // samples to fall below 1e-7.
        stateA = (va != 0.0f || std::fabs(stateA) >= kSettledState) ? stateA * sa.feedback + va * sa.direct : 0.0f;
        stateB = (vb != 0.0f || std::fabs(stateB) >= kSettledState) ? stateB * sb.feedback + vb * sb.direct : 0.0f;
        const float fi = static_cast<float>(i);
        const float scale = steady ? steadyScale : std::exp2(d0 + fi * dStep) * k;
        // The order of the additions affects float rounding, and vca_gain_paths_test compares
        // these samples with ==.
        gains[i] = LimitTo(scale * (stateA + (b0 + fi * bStep) + stateB), lowest, kHighestGain);
    }
    sa.state = stateA;
    sb.state = stateB;
}

// Matches the extern template declaration in the header, so the member definitions can stay in
// this file.
template class MultiChannelVCA<2>;

} // namespace nd4::reference
