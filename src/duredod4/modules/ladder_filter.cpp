#include "duredod4/modules/ladder_filter.h"

#include <array>
#include <bit>
#include <cmath>
#include <type_traits>
#include <utility>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/float_lanes.h"

namespace nd4
{
namespace
{

constexpr float kPi = 3.1415927f;
/** 15 V of audio is 1.0 inside the filter. */
constexpr float kVoltageScale = 15.0f;
constexpr float kMinimumHz = 0.1f;
constexpr float kMaximumHz = 20000.0f;
/** Every frequency stays below this share of the rate, so its tangent stays finite and positive. */
constexpr float kMaximumRateShare = 0.49f;
constexpr float kFMCornerHz = 10000.0f;
constexpr float kFMDenormalGuard = 1e-22f;

/** Volts beyond which the cutoff is held at its limits anyway; keeps exp2 finite. */
constexpr float kPitchLimit = 40.0f;
/** Gain exponents (drive, output gain) in octaves. */
constexpr float kGainExponentLimit = 20.0f;
/** Far beyond any use: they only turn infinities into numbers, so ramps and products stay finite. */
constexpr float kSlopeLimit = 1e30f;
constexpr float kFMAmountLimit = 1e6f;
constexpr float kFMSignalLimit = 1e6f;

constexpr float kFeedbackPerVolt = 0.4f;
constexpr float kLowFeedbackLimit = 4.3f;   ///< up to 2.5 kHz
constexpr float kHighFeedbackLimit = 4.01f; ///< from 10 kHz
constexpr float kFeedbackLimitAtZeroVolts = 4.772171f;
constexpr float kFeedbackLimitPerVolt = 0.14499998f;

/** Frames whose inputs (and, under FM, loop gains) are worked out ahead at a time. */
constexpr std::size_t kAheadFrames = 64;

constexpr int kMaxIterations = 10;
constexpr float kSolvedStep = 0.00001f;
/** The largest error a full Newton step may leave in the loop output (1.5 uV at the output): the solve ends on
    the first step whose bound on what it left is below it, most often the first one. */
constexpr float kSolveTolerance = 1e-7f;
/** The clipper's curvature never exceeds 8/9 x 1.5 (at the edge of its curve), which bounds what a step leaves. */
constexpr float kHalfClipperCurvature = 0.6666667f;
constexpr float kClipStart = 1.5f;

constexpr std::uint64_t kNoiseMultiplier = 279470273u;
constexpr std::uint64_t kNoiseModulus = 4294967291u;
constexpr float kNoiseScale = 5.9604643e-13f;

/** The slope blend, 0..3 stages, when the ramped value lies outside it: folds back like a triangle of period 6. */
float FoldSlope(float z) noexcept
{
    const float m = std::fmod(std::fabs(z), 6.0f);
    return m > 3.0f ? 6.0f - m : m;
}

/** A control read in volts: NaN as 0 V, then limited. */
float Control(float v, float lo, float hi) noexcept
{
    return LimitTo(NumberOr(v, 0.0f), lo, hi);
}

/** Advances the noise generator; the result stays below 1e-5. */
float NextNoise(std::uint32_t& state) noexcept
{
    state = static_cast<std::uint32_t>(state * kNoiseMultiplier % kNoiseModulus);
    return static_cast<float>(state & 0xffffffu) * kNoiseScale;
}

/** `x` in every lane. */
template <typename V>
V Splat(float x) noexcept
{
    if constexpr (std::is_same_v<V, float>)
    {
        return x;
    }
    else
    {
        return V{} + x;
    }
}

/** Stage outputs of one solved sample. */
template <typename V>
struct Stages
{
    V y1c; ///< first stage after the soft clipper
    V y2;
    V y3;
    V y4;
};

/** The stage states and the loop estimate of every lane. */
template <typename V>
struct LaneState
{
    V s1;
    V s2;
    V s3;
    V s4;
    V estimate;
};

/** The soft clipper after the first stage: y - 4/27 y^3, which meets +-1 with slope 0 at +-1.5 and stays there. */
template <typename V>
inline __attribute__((always_inline)) V Clip(V y) noexcept
{
    const V magnitude = y < 0.0f ? -y : y;
    const V cubic = y - 0.14814815f * (y * y) * y;
    return magnitude >= kClipStart ? (y > 0.0f ? Splat<V>(1.0f) : Splat<V>(-1.0f)) : cubic;
}

/** What one sample's solve takes from the stage gain G and the feedback k; the same for a whole block unless FM
    moves the cutoff. Each stage is y = t x input + h x state, so the fourth stage is an affine function of the
    clipped first: y4 = t^3 y1c + rest. */
template <typename V>
struct LoopGains
{
    V G;
    V h;              ///< 1 / (1 + G)
    V t;              ///< G / (1 + G)
    V loopGain;       ///< k t^4
    V firstPerW;      ///< k t: how the first stage falls as the loop output rises
    V fourthPerFirst; ///< t^3
    /** A full Newton step s leaves at most (L / 2) s^2 with L = |y4''| <= 4/3 k^2 t^5 (the loop's own slope only
        helps: 1 + slope x loopGain >= 1); this is L / 2. */
    V curvature;
};

template <typename V>
inline __attribute__((always_inline)) LoopGains<V> LoopGainsFor(V G, V k) noexcept
{
    const V h = 1.0f / (1.0f + G);
    const V t = G * h;
    const V t2 = t * t;
    const V firstPerW = k * t;
    const V fourthPerFirst = t2 * t;
    return {G,
            h,
            t,
            k * t2 * t2,
            firstPerW,
            fourthPerFirst,
            kHalfClipperCurvature * (firstPerW * firstPerW) * fourthPerFirst};
}

/** Solves the feedback loop for input x and feedback k, and advances the stages. Lanes are solved together; a
    lane whose solve has ended keeps its result while the others go on, so each lane takes exactly the steps it
    would take alone. The solve ends once what the last full step can have left is below the tolerance, most often
    after the first step. */
template <typename V>
inline __attribute__((always_inline)) Stages<V> Tick(LaneState<V>& loop, V x, V k, const LoopGains<V>& c) noexcept
{
    // The iteration only walks the short path to the fourth stage; the middle stages are taken once at the end.
    const V zero = Splat<V>(0.0f);
    const V firstFree = (x * c.G + loop.s1) * c.h;
    const V secondFree = loop.s2 * c.h;
    const V thirdFree = loop.s3 * c.h;
    const V fourthFree = loop.s4 * c.h;
    const V fourthRest = (secondFree * c.t + thirdFree) * c.t + fourthFree;

    // One Newton step on w = y4(w) from w, where the first stage gives y1.
    const auto newtonStepAt = [&](V w, V y1) noexcept __attribute__((always_inline))
    {
        const V magnitude = y1 < 0.0f ? -y1 : y1;
        // The slope of the clipper at y1.
        const V slope = magnitude >= kClipStart ? zero : 1.0f - 0.44444445f * (y1 * y1);
        // The reciprocal is ready before y4, so it costs no time on the loop's path.
        const V inverse = 1.0f / (1.0f + slope * c.loopGain);
        const V y4 = Clip(y1) * c.fourthPerFirst + fourthRest;
        return (y4 - w) * inverse;
    };
    const auto newtonStep = [&](V w) noexcept __attribute__((always_inline))
    {
        return newtonStepAt(w, firstFree - c.firstPerW * w);
    };
    const auto settled = [&](V step) noexcept __attribute__((always_inline))
    {
        const V magnitude = step < 0.0f ? -step : step;
        return magnitude <= kSolvedStep || c.curvature * (step * step) <= kSolveTolerance;
    };

    // The first step starts from the last sample's output and is never damped.
    const V y1First = firstFree - c.firstPerW * loop.estimate;
    V step = newtonStepAt(loop.estimate, y1First);
    V w = loop.estimate + step;
    // The first stage at the new output, one product from the step rather than two operations from w: it is what
    // the next sample waits on.
    V y1 = y1First - c.firstPerW * step;
    auto solving = !settled(step);
    if (AnyLane(solving)) [[unlikely]]
    {
        const auto more = solving;
        V previousStep = step;
        for (int iteration = 1; iteration < kMaxIterations; ++iteration)
        {
            step = newtonStep(w);
            // A step that reverses the previous one is halved, which damps a solve that would swing about the
            // answer. A halved step leaves about as much as it moved, so only the size test ends a solve after one.
            const auto reverses = (previousStep < 0.0f && step > 0.0f) || (previousStep > 0.0f && step < 0.0f);
            step = reverses ? step * 0.5f : step;
            w = solving ? w + step : w;
            previousStep = solving ? step : previousStep;
            const V magnitude = step < 0.0f ? -step : step;
            solving = solving && !(magnitude <= kSolvedStep || (!reverses && settled(step)));
            if (!AnyLane(solving))
            {
                break;
            }
        }
        y1 = more ? firstFree - c.firstPerW * w : y1;
    }

    // The stages are taken at the solved output itself.
    const V y1c = Clip(y1);
    const V y4 = y1c * c.fourthPerFirst + fourthRest;
    const V y2 = y1c * c.t + secondFree;
    const V y3 = y2 * c.t + thirdFree;
    const V g = 2.0f * c.G;
    loop.s1 += g * (x - k * w - y1c);
    loop.s2 += g * (y1c - y2);
    loop.s3 += g * (y2 - y3);
    loop.s4 += g * (y3 - y4);
    loop.estimate = w;
    return {y1c, y2, y3, y4};
}

} // namespace

LadderFilter::LadderFilter(float rate) : Module<LadderFilter>(rate)
{
    SeedNoise(kNoiseSeed);
    PrepareForSampleRate();
}

void LadderFilter::SeedNoise(std::uint32_t seed) noexcept
{
    // Any value that is not 0 modulo the prime keeps the generator running.
    noiseState = seed % kNoiseModulus == 0 ? 1 : seed;
}

void LadderFilter::PrepareForSampleRate()
{
    const float ceilingHz = kMaximumHz < kMaximumRateShare * sampleRate ? kMaximumHz : kMaximumRateShare * sampleRate;
    gMin = 2.0f * std::tan(kPi * kMinimumHz / sampleRate);
    gMax = 2.0f * std::tan(kPi * ceilingHz / sampleRate);
    cutoffG = {};
    if (0.45f * sampleRate >= kFMCornerHz)
    {
        fmPole = std::exp(-kTwoPi * kFMCornerHz / sampleRate);
        fmPoleComplement = 1.0f - fmPole;
    }
    else
    {
        fmPole = 0.0f;
        fmPoleComplement = 1.0f;
    }
    fmState = 0.0f;
}

void LadderFilter::ResetState()
{
    fmState = 0.0f;
    loop = LoopState{};
}

void LadderFilter::ProcessAlternateBlock(std::size_t) noexcept
{
    loop = LoopState{};
}

bool LadderFilter::ControlsUnchanged(std::size_t frames) const noexcept
{
    if (!steadyControlsValid || frames != steadyFrames || inFM.IsAudioConnected() != steadyWithFM ||
        std::bit_cast<std::uint32_t>(driveScale) != std::bit_cast<std::uint32_t>(steadyDriveScale))
    {
        return false;
    }
    // Compared as bits: a NaN never equals itself, and +0 and -0 read alike but need not give the same ramps. Each
    // input must still read what the last read took, and have that as its previous value; a reset marks every
    // input as unread, which sends the block the whole way.
    const auto inputs = ControlledInputs();
    for (std::size_t n = 0; n < inputs.size(); ++n)
    {
        const std::uint32_t taken = std::bit_cast<std::uint32_t>(steadyInputs[n]);
        if (inputs[n]->IsFirstRead() || std::bit_cast<std::uint32_t>(inputs[n]->Peek()) != taken ||
            std::bit_cast<std::uint32_t>(inputs[n]->lastValue) != taken)
        {
            return false;
        }
    }
    return true;
}

LadderFilter::BlockControls LadderFilter::ReadControls(std::size_t frames) noexcept
{
    // Reading again what was read before would change nothing, so a steady block costs only the comparisons.
    if (ControlsUnchanged(frames))
    {
        return steadyControls;
    }
    const float rate = sampleRate;

    const float c = Control(inCutoff.Read(), -kPitchLimit, kPitchLimit);
    if (c != cutoffG.argument)
    {
        const float ceilingHz = kMaximumHz < kMaximumRateShare * rate ? kMaximumHz : kMaximumRateShare * rate;
        const float f = LimitTo(PitchToHz(c), kMinimumHz, ceilingHz);
        cutoffG = {c, 2.0f * std::tan(kPi * f / rate)};
    }

    const float k0 = LimitTo(kFeedbackPerVolt * inEmphasis.Read(), 0.0f, kLowFeedbackLimit);

    const float slopeStart = 0.3f * Control(inSlope.PreviousFirstReadAware(), -kSlopeLimit, kSlopeLimit);
    const float slopeEnd = 0.3f * Control(inSlope.Read(), -kSlopeLimit, kSlopeLimit);

    const float fmAmount = LimitTo(0.1f * inFMAmount.Read(), 0.0f, kFMAmountLimit);

    // The start of a ramp is most often the end of the one before, so one remembered value serves both.
    const auto exp2Of = [](Remembered& memory, float octaves) noexcept {
        if (octaves != memory.argument)
        {
            memory = {octaves, std::exp2(octaves)};
        }
        return memory.value;
    };
    const float gainStart =
        exp2Of(outputGain, Control(inOutputGain.PreviousFirstReadAware(), -kGainExponentLimit, kGainExponentLimit));
    const float gainEnd = exp2Of(outputGain, Control(inOutputGain.Read(), -kGainExponentLimit, kGainExponentLimit));

    const float driveStart = exp2Of(drive, Control(driveScale * NumberOr(inDrive.PreviousFirstReadAware(), 0.0f),
                                                   -kGainExponentLimit, kGainExponentLimit));
    const float driveEnd =
        exp2Of(drive, Control(driveScale * NumberOr(inDrive.Read(), 0.0f), -kGainExponentLimit, kGainExponentLimit));

    // Full FM depth up to middle C, falling to 0.4 three octaves above.
    const float fmDepth = inFM.IsAudioConnected() ? LimitTo(5.0f - c, 2.0f, 5.0f) * 0.2f * fmAmount : 0.0f;

    const float kLimit =
        LimitTo(kFeedbackLimitAtZeroVolts - kFeedbackLimitPerVolt * c, kHighFeedbackLimit, kLowFeedbackLimit);
    const BlockControls controls{BlockRamp(slopeStart, slopeEnd, frames),
                                 BlockRamp(gainStart, gainEnd, frames),
                                 BlockRamp(driveStart, driveEnd, frames),
                                 cutoffG.value,
                                 gMin,
                                 gMax,
                                 k0 < kLimit ? k0 : kLimit,
                                 fmDepth};
    steadyControls = controls;
    steadyControls.slope = BlockRamp(slopeEnd, slopeEnd, frames);
    steadyControls.gain = BlockRamp(gainEnd, gainEnd, frames);
    steadyControls.drive = BlockRamp(driveEnd, driveEnd, frames);
    const auto inputs = ControlledInputs();
    for (std::size_t n = 0; n < inputs.size(); ++n)
    {
        steadyInputs[n] = inputs[n]->lastValue;
    }
    steadyControlsValid = true;
    steadyWithFM = inFM.IsAudioConnected();
    steadyDriveScale = driveScale;
    steadyFrames = frames;
    return controls;
}

template <std::size_t Lanes>
void LadderFilter::ProcessLanes(LadderFilter* const (&channels)[Lanes], std::size_t frames) noexcept
{
    // A pair runs in a whole SSE register whose upper lanes repeat the lower two: they take the same decisions and
    // cost nothing more, and the loop's constants can then be read straight from memory.
    constexpr std::size_t Width = Lanes == 1 ? 1 : 4;
    using V = typename FloatLanes<Width>::type;
    const auto repeat = [](V v) noexcept {
        if constexpr (Width == Lanes)
        {
            return v;
        }
        else
        {
            return __builtin_shufflevector(v, v, 0, 1, 0, 1);
        }
    };

    // Each channel reads its controls as its own block would, in channel order.
    const auto controls = [&]<std::size_t... n>(std::index_sequence<n...>)
    {
        return std::array<BlockControls, Lanes>{channels[n]->ReadControls(frames)...};
    }
    (std::make_index_sequence<Lanes>{});
    const auto gather = [&](auto&& field) noexcept {
        float values[Lanes];
        for (std::size_t n = 0; n < Lanes; ++n)
        {
            values[n] = field(*channels[n], controls[n]);
        }
        return RepeatedLanes<Width>(values);
    };

    const float* in[Lanes];
    const float* fm[Lanes];
    float* outs[Lanes][5];
    bool modulated = false;
    bool fmConnected = false;
    std::uint32_t noise[Lanes];
    for (std::size_t n = 0; n < Lanes; ++n)
    {
        LadderFilter& f = *channels[n];
        in[n] = f.inAudio.Samples();
        fm[n] = f.inFM.Samples();
        OutputBuffer* const buffers[] = {&f.outAudio, &f.outFilter24, &f.outFilter18, &f.outFilter12, &f.outFilter6};
        for (std::size_t k = 0; k < 5; ++k)
        {
            buffers[k]->MarkWritten();
            outs[n][k] = buffers[k]->samples;
        }
        modulated = modulated || controls[n].fmDepth != 0.0f;
        fmConnected = fmConnected || f.inFM.IsAudioConnected();
        noise[n] = f.noiseState;
    }

    using F = const LadderFilter&;
    using C = const BlockControls&;
    const V g0 = gather([](F, C b) { return b.g0; });
    const V lowestG = gather([](F, C b) { return b.gMin; });
    const V highestG = gather([](F, C b) { return b.gMax; });
    const V k = gather([](F, C b) { return b.k; });
    const V fmDepth = gather([](F, C b) { return b.fmDepth; });
    const V fmPole = gather([](F f, C) { return f.fmPole; });
    const V fmPoleComplement = gather([](F f, C) { return f.fmPoleComplement; });
    V slope = gather([](F, C b) { return b.slope.value; });
    const V slopeStep = gather([](F, C b) { return b.slope.step; });
    V gain = gather([](F, C b) { return b.gain.value; });
    const V gainStep = gather([](F, C b) { return b.gain.step; });
    V drive = gather([](F, C b) { return b.drive.value; });
    const V driveStep = gather([](F, C b) { return b.drive.step; });

    // The loop works on local copies: the outputs live in the channels too, and would otherwise force every state
    // through memory on each sample.
    LaneState<V> state{gather([](F f, C) { return f.loop.s1; }), gather([](F f, C) { return f.loop.s2; }),
                       gather([](F f, C) { return f.loop.s3; }), gather([](F f, C) { return f.loop.s4; }),
                       gather([](F f, C) { return f.loop.estimate; })};
    // Unconnected, the FM input reads silence: its smoothing would only settle at the denormal guard.
    V l = fmConnected ? gather([](F f, C) { return f.fmState; }) : Splat<V>(0.0f);
    V peak = Splat<V>(0.0f);
    // What does not depend on the filter's state is worked out first, a stretch of frames at a time and at full
    // speed, instead of inside the loop that waits on the solve: each frame's input and, under FM, its gains.
    V inputs[kAheadFrames];
    LoopGains<V> loopGains[kAheadFrames];
    const LoopGains<V> steadyGains = LoopGainsFor(0.5f * g0, k);
    const auto workAhead = [&](std::size_t begin, std::size_t end) noexcept __attribute__((always_inline))
    {
        for (std::size_t i = begin; i < end; ++i)
        {
            if (fmConnected)
            {
                // Limiting the input rather than the state keeps the limit off the recursion's path; NaN reads as 0.
                V fmIn = LoadLanesRepeated<Width>(fm, i);
                fmIn = fmIn == fmIn ? fmIn : Splat<V>(0.0f);
                fmIn = LimitLanes(fmIn, Splat<V>(-kFMSignalLimit), Splat<V>(kFMSignalLimit));
                l = fmPole * l + (fmPoleComplement * fmIn + kFMDenormalGuard);
            }
            if (modulated)
            {
                const V octaves = fmDepth * l;
                V factor{};
                for (std::size_t n = 0; n < Lanes; ++n)
                {
                    SetLane(factor, n, std::exp2(Lane(octaves, n)));
                }
                const V gi = LimitLanes(g0 * repeat(factor), lowestG, highestG);
                loopGains[i - begin] = LoopGainsFor(0.5f * gi, k);
            }

            V floor{};
            for (std::size_t n = 0; n < Lanes; ++n)
            {
                SetLane(floor, n, NextNoise(noise[n]));
            }
            inputs[i - begin] = (LoadLanesRepeated<Width>(in, i) * drive + repeat(floor)) / kVoltageScale;
            drive += driveStep;
        }
    };

    // The solve's gains come per frame only while FM moves them; one loop is made for each case.
    const auto run = [&](auto modulatedOn) noexcept __attribute__((always_inline))
    {
        for (std::size_t begin = 0; begin < frames; begin += kAheadFrames)
        {
            const std::size_t end = frames - begin < kAheadFrames ? frames : begin + kAheadFrames;
            workAhead(begin, end);
            for (std::size_t i = begin; i < end; ++i)
            {
                const Stages<V> y = Tick(state, inputs[i - begin], k,
                                         decltype(modulatedOn)::value ? loopGains[i - begin] : steadyGains);

                V z = slope;
                slope += slopeStep;
                if (AnyLane(z < 0.0f || z > 3.0f))
                {
                    for (std::size_t n = 0; n < Lanes; ++n)
                    {
                        const float lane = Lane(z, n);
                        SetLane(z, n, lane < 0.0f || lane > 3.0f ? FoldSlope(lane) : lane);
                    }
                    z = repeat(z);
                }
                const V o = z < 1.0f   ? y.y2 + (1.0f - z) * (y.y1c - y.y2)
                            : z < 2.0f ? y.y3 + (2.0f - z) * (y.y2 - y.y3)
                                       : y.y4 + (3.0f - z) * (y.y3 - y.y4);

                const V out = kVoltageScale * gain;
                gain += gainStep;
                const V audio = out * o;
                const V filter24 = out * state.estimate;
                const V filter18 = out * y.y3;
                const V filter12 = out * y.y2;
                const V filter6 = out * y.y1c;
                for (std::size_t n = 0; n < Lanes; ++n)
                {
                    outs[n][0][i] = Lane(audio, n);
                    outs[n][1][i] = Lane(filter24, n);
                    outs[n][2][i] = Lane(filter18, n);
                    outs[n][3][i] = Lane(filter12, n);
                    outs[n][4][i] = Lane(filter6, n);
                }

                const V magnitude = o < 0.0f ? -o : o;
                peak = magnitude > peak ? magnitude : peak;
            }
        }
    };
    if (modulated)
    {
        run(std::true_type{});
    }
    else
    {
        run(std::false_type{});
    }

    for (std::size_t n = 0; n < Lanes; ++n)
    {
        LadderFilter& f = *channels[n];
        f.loop = {Lane(state.s1, n), Lane(state.s2, n), Lane(state.s3, n), Lane(state.s4, n), Lane(state.estimate, n)};
        f.noiseState = noise[n];
        f.fmState = Lane(l, n);
        // Lights from a blend peak of 0.5 inside the filter, full at 0.9.
        f.outFilterClipLed.Update(frames > 0 ? 25.0f * Lane(peak, n) - 12.5f : -12.5f);
    }
}

void LadderFilter::ProcessBlock(std::size_t frames) noexcept
{
    LadderFilter* const channels[] = {this};
    ProcessLanes(channels, frames);
}

void LadderFilter::ProcessPair(LadderFilter& first, LadderFilter& second, std::size_t frames) noexcept
{
    LadderFilter* const channels[] = {&first, &second};
    ProcessLanes(channels, frames);
}

} // namespace nd4
