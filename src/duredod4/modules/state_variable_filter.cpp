#include "duredod4/modules/state_variable_filter.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/exp2_lanes.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/float_lanes.h"

namespace nd4
{
namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kMinimumHz = 0.1f;
constexpr float kMaximumRateShare = 0.495f;
/** The coefficient ceiling: that of 21.6 kHz, and never beyond 0.49 of the rate. */
constexpr float kCeilingHz = 21600.0f;
constexpr float kCeilingRateShare = 0.49f;
constexpr float kFMCornerHz = 10000.0f;
constexpr float kPoleRateShare = 0.45f;
constexpr float kDenormalGuard22 = 1e-22f;
constexpr float kEnergyDenormalGuard = 1e-23f;
constexpr float kEnergyTime = 0.01f;

constexpr float kPitchLimit = 40.0f;
constexpr float kMinimumQ = -5.0f;
constexpr float kSelfOscillationQ = 7.0f;
constexpr float kSteepQ = 5.0f;
/** Far beyond any use: they only turn infinities into numbers, so ramps and products stay finite. */
constexpr float kMixLimit = 1e30f;
constexpr float kFMAmountLimit = 1e6f;
constexpr float kSelfModulationLimit = 1e6f;
constexpr float kFMSignalLimit = 1e6f;

/** Frames whose FM coefficients are worked out ahead at a time. */
constexpr std::size_t kAheadFrames = 32;

constexpr float kSaturationThreshold = 10.0f;
constexpr float kSaturationCeiling = 20.0f;
constexpr float kSaturationCurve = 100.0f;

constexpr float kKickLevel = 0.005f;
constexpr float kKickBandpassShare = 0.1f;
constexpr float kOscillatingEnergy = 0.05f;
constexpr float kLoudEnergy = 1.0f;
constexpr float kVeryLoudEnergy = 5.0f;
constexpr float kLoudTarget = 0.05f;
constexpr float kVeryLoudTarget = 0.0005f;
constexpr float kRegulationFloor = 0.00005f;

/** A control read in volts: NaN as 0 V, then limited. */
float Control(float v, float lo, float hi) noexcept
{
    return LimitTo(NumberOr(v, 0.0f), lo, hi);
}

/** A one-pole coefficient at `hz`, or 0 (no smoothing) when the corner is too close to the rate. */
float PoleAt(float hz, float rate) noexcept
{
    return kPoleRateShare * rate >= hz ? std::exp(-kTwoPi * hz / rate) : 0.0f;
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

/** Lanes 0 and 1 of `a` then of `b`, for a register that holds two channels twice; a plain float is itself. */
template <typename V>
inline __attribute__((always_inline)) V LowerHalves(V a, V b) noexcept
{
    if constexpr (std::is_same_v<V, float>)
    {
        (void)b;
        return a;
    }
    else
    {
        return __builtin_shufflevector(a, b, 0, 1, 4, 5);
    }
}

/** Lanes 2 and 3 of `a` then of `b`. */
template <typename V>
inline __attribute__((always_inline)) V UpperHalves(V a, V b) noexcept
{
    if constexpr (std::is_same_v<V, float>)
    {
        (void)b;
        return a;
    }
    else
    {
        return __builtin_shufflevector(a, b, 2, 3, 6, 7);
    }
}

/** The factors of both sections for one coefficient K and damping J. The first section's high-pass is
    (x - s2) first - firstState s1 and its band-pass, before the saturator, s1 + K hp, which is
    first s1 + firstInput (x - s2): taken that way, the states reach it in fewer steps. The second section's
    band-pass is secondKeep s3 + second (lp - s4). */
template <typename V>
struct SectionScales
{
    V first;      ///< 1 / (1 + J K + K^2)
    V firstState; ///< (K + J) / (1 + J K + K^2)
    V firstInput; ///< K / (1 + J K + K^2)
    V secondKeep; ///< 1 / (1 + K + K^2)
    V second;     ///< K / (1 + K + K^2)
};

template <typename V>
SectionScales<V> ScalesFor(V K, V J) noexcept
{
    const V first = 1.0f / (1.0f + J * K + K * K);
    const V secondKeep = 1.0f / (1.0f + K + K * K);
    return {first, (K + J) * first, K * first, secondKeep, K * secondKeep};
}

/** Shares of the first section's outputs in the main output. */
template <typename V>
struct Blend
{
    V lowpass;
    V highpass;
    V bandpass;
};

/** "LP/HP" 0..10 runs from low-pass through low + high (each at full level) to high-pass; "BP" 0..1 then moves the
    result toward the band-pass. */
template <typename V>
Blend<V> BlendAt(V lphp, V bpMix) noexcept
{
    const V zero = Splat<V>(0.0f);
    const V one = Splat<V>(1.0f);
    const V mm = LimitLanes(0.1f * lphp, zero, one);
    const V p = mm < 0.5f ? one : 2.0f - 2.0f * mm;
    const V q = mm < 0.5f ? 2.0f * mm : one;
    const V d = LimitLanes(bpMix, zero, one);
    return {(1.0f - d) * p * p, (1.0f - d) * q * q, d};
}

/** Limits a band-pass value beyond +-10 and adds how far past it was to `excess`. The curve meets the line at
    +-10 with slope 1 and tends to +-20. A NaN passes unchanged. */
template <typename V>
inline __attribute__((always_inline)) V Saturate(V y, V& excess) noexcept
{
    const auto high = y > kSaturationThreshold;
    const auto low = y < -kSaturationThreshold;
    if constexpr (std::is_same_v<V, float>)
    {
        if (!(high || low))
        {
            return y;
        }
    }
    // Lanes test their magnitude once (a NaN's exceeds nothing); the two sides are told apart only past it.
    else if (!AnyLane(MagnitudeLanes(y) > kSaturationThreshold))
    {
        return y;
    }
    const V zero = Splat<V>(0.0f);
    const V curve = kSaturationCurve / (0.0f - y);
    excess += high ? y - kSaturationThreshold : (low ? -kSaturationThreshold - y : zero);
    return high ? curve + kSaturationCeiling : (low ? curve - kSaturationCeiling : y);
}

} // namespace

StateVariableFilter::StateVariableFilter(float rate) : Module<StateVariableFilter>(rate)
{
    // The first section's high-pass, band-pass and notch are often left unread: then only their first sample is
    // written, which is all a CV reader takes.
    outHighpass.constantCapable = true;
    outBandpass.constantCapable = true;
    outNotch.constantCapable = true;
    PrepareForSampleRate();
}

void StateVariableFilter::PrepareForSampleRate()
{
    ++controlsEpoch;
    cutoffVolts = std::numeric_limits<float>::quiet_NaN();
    const float rate = sampleRate;
    const float ceilingHz = kCeilingHz < kCeilingRateShare * rate ? kCeilingHz : kCeilingRateShare * rate;
    coefficientCeiling = std::tan(kPi * ceilingHz / rate);
    fmPole = PoleAt(kFMCornerHz, rate);
    fmPoleComplement = 1.0f - fmPole;
    loop.fmState = 0.0f;
    poles = {PoleAt(3.0f, rate), PoleAt(0.1f, rate), PoleAt(1.0f, rate)};
    loop.regulationPole = poles.settle;
    loop.regulationGain = 0.0f;
    energyCoefficient = kTwoPi / (kEnergyTime * rate);
    loop.energy = 0.0f;
}

void StateVariableFilter::ResetState()
{
    ++controlsEpoch;
    loop.fmState = 0.0f;
    loop.regulationGain = 0.0f;
    loop.s1 = 0.0f;
    loop.s2 = 0.0f;
    loop.s3 = 0.0f;
    loop.s4 = 0.0f;
    loop.previousLowpass = 0.0f;
    energyCoefficient = kTwoPi / (kEnergyTime * sampleRate);
    loop.energy = 0.0f;
}

void StateVariableFilter::ProcessAlternateBlock(std::size_t) noexcept
{
    loop.s1 = 0.0f;
    loop.s2 = 0.0f;
    loop.s3 = 0.0f;
    loop.s4 = 0.0f;
    outFilterClip.Update(0.0f);
}

void StateVariableFilter::UpdateCoefficients(float fc, float qc) noexcept
{
    // Above 5 the resonance rises faster, so the last two volts reach far narrower peaks.
    const float q = qc > kSteepQ ? (qc - kSteepQ) * (qc - kSteepQ) + qc : qc;
    const float share = fc / sampleRate;
    baseCoefficient = std::tan(kPi * (share < kCeilingRateShare ? share : kCeilingRateShare));
    damping = qc >= kSelfOscillationQ ? 0.0f : 1.0f / std::exp2(q);
}

bool StateVariableFilter::ControlsUnchanged(std::size_t frames) const noexcept
{
    if (!steadyControlsValid || resetPending || frames != steadyFrames || inFM.IsAudioConnected() != steadyWithFM)
    {
        return false;
    }
    // Compared as bits: a NaN never equals itself, and +0 and -0 read alike but need not give the same ramps. Each
    // input must still read what the last read took, and have that as its previous value; a reset marks every
    // input as unread, which sends the block the whole way.
    // Each input by name, in ControlledInputs() order: a table of pointers would be built on every block.
    const auto still = [](const InputVar& input, float value) noexcept {
        const std::uint32_t taken = std::bit_cast<std::uint32_t>(value);
        return !input.IsFirstRead() && std::bit_cast<std::uint32_t>(input.Peek()) == taken &&
               std::bit_cast<std::uint32_t>(input.lastValue) == taken;
    };
    static_assert(std::tuple_size_v<decltype(steadyInputs)> == 7);
    return still(inCutoff, steadyInputs[0]) && still(inQ, steadyInputs[1]) && still(inLPHPMix, steadyInputs[2]) &&
           still(inBPMix, steadyInputs[3]) && still(inSelfModulation, steadyInputs[4]) &&
           still(inFMAmount, steadyInputs[5]) && still(inAudioInAttenuator, steadyInputs[6]);
}

StateVariableFilter::BlockControls StateVariableFilter::ReadControls(std::size_t frames) noexcept
{
    // Reading again what was read before would change nothing, so a steady block costs only the comparisons.
    if (ControlsUnchanged(frames))
    {
        return steadyControls;
    }
    const float rate = sampleRate;
    ++controlsEpoch;

    bool update = (!inCutoff.IsFirstRead() && inCutoff.Peek() != inCutoff.lastValue) ||
                  (!inQ.IsFirstRead() && inQ.Peek() != inQ.lastValue);
    if (resetPending)
    {
        resetPending = false;
        update = true;
    }

    // Each previous value is taken before its input is read.
    const float lphpStart = Control(inLPHPMix.PreviousFirstReadAware(), -kMixLimit, kMixLimit);
    BlockRamp lphp(lphpStart, Control(inLPHPMix.Read(), -kMixLimit, kMixLimit), frames);
    const float bpMixStart = Control(inBPMix.PreviousFirstReadAware(), -kMixLimit, kMixLimit);
    BlockRamp bpMix(bpMixStart, Control(inBPMix.Read(), -kMixLimit, kMixLimit), frames);

    const float c = Control(inCutoff.Read(), -kPitchLimit, kPitchLimit);
    if (c != cutoffVolts)
    {
        const float hz = PitchToHz(c);
        cutoffVolts = c;
        cutoffHz = hz < kMinimumHz ? kMinimumHz : (hz < kMaximumRateShare * rate ? hz : kMaximumRateShare * rate);
    }
    const float fc = cutoffHz;

    const float selfModulation = Control(inSelfModulation.Read(), -kSelfModulationLimit, kSelfModulationLimit);
    const float fmAmount = LimitTo(0.1f * inFMAmount.Read(), 0.0f, kFMAmountLimit);
    const float attenuatorStart = LimitTo(inAudioInAttenuator.PreviousFirstReadAware(), 0.0f, 10.0f);
    BlockRamp attenuator(attenuatorStart, LimitTo(inAudioInAttenuator.Read(), 0.0f, 10.0f), frames);

    const float qc = Control(inQ.Read(), kMinimumQ, kSelfOscillationQ);
    if (update)
    {
        UpdateCoefficients(fc, qc);
    }

    // Full FM depth up to middle C, falling to 0.4 three octaves above.
    const bool withFM = inFM.IsAudioConnected();
    const float m = withFM ? fmAmount * LimitTo(5.0f - c, 2.0f, 5.0f) * 0.2f : 0.0f;
    const BlockControls controls{
        lphp, bpMix, attenuator, m, 0.05f * selfModulation, fc / rate, qc >= kSelfOscillationQ};
    steadyControls = controls;
    steadyControls.lphp = BlockRamp(lphp.current, lphp.current, frames);
    steadyControls.bpMix = BlockRamp(bpMix.current, bpMix.current, frames);
    steadyControls.attenuator = BlockRamp(attenuator.current, attenuator.current, frames);
    const auto inputs = ControlledInputs();
    for (std::size_t n = 0; n < inputs.size(); ++n)
    {
        steadyInputs[n] = inputs[n]->lastValue;
    }
    steadyControlsValid = true;
    steadyWithFM = withFM;
    steadyFrames = frames;
    return controls;
}

void StateVariableFilter::ShowClip(float excess, std::size_t frames) noexcept
{
    const float average = frames > 0 ? excess / static_cast<float>(frames) : 0.0f;
    outFilterClip.Update(average > 0.0f ? 3.0f * average + 2.0f : 0.0f);
}

template <std::size_t Lanes>
void StateVariableFilter::ProcessLanes(StateVariableFilter* const (&channels)[Lanes], std::size_t frames) noexcept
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
    bool selfModulated = false;
    bool fmConnected = false;
    bool regulating = false;
    bool blendMoves = false;
    // Channels run together, so any channel's read extras are written for both (a stereo filter's spread copies
    // the first channel's over the second's).
    bool extrasRead = false;
    bool inputLevelMoves = false;
    float kickPhase[Lanes];
    // A pair whose channels both read their controls as before, since a plain block with steady ramps worked out
    // its coefficients, takes them as that block left them: nothing they come from can change without a full read
    // of the controls, a reset or a new rate, and none of those happened to either channel (each counts in its
    // epoch). Such a block has no FM, modulation, regulation or ramp.
    bool reuse = false;
    if constexpr (Lanes == 2)
    {
        const StateVariableFilter& first = *channels[0];
        const StateVariableFilter& second = *channels[1];
        reuse = first.pairPartner == &second && first.pairEpochs[0] == first.controlsEpoch &&
                first.pairEpochs[1] == second.controlsEpoch && !(first.loop.regulationGain > kRegulationFloor) &&
                !(second.loop.regulationGain > kRegulationFloor);
    }
    for (std::size_t n = 0; n < Lanes; ++n)
    {
        StateVariableFilter& f = *channels[n];
        const BlockControls& b = controls[n];
        in[n] = f.inAudio.Samples();
        OutputBuffer* const buffers[] = {&f.outAudio, &f.outLowpass, &f.outHighpass, &f.outBandpass, &f.outNotch};
        for (std::size_t k = 0; k < 5; ++k)
        {
            buffers[k]->MarkWritten();
            outs[n][k] = buffers[k]->samples;
        }
        // The three are always capable of a first sample alone, so being read is having a reader.
        extrasRead =
            extrasRead || (f.outHighpass.consumerCount | f.outBandpass.consumerCount | f.outNotch.consumerCount) != 0;
        if (reuse)
        {
            continue;
        }
        fm[n] = f.inFM.Samples();
        modulated = modulated || b.m != 0.0f || b.g != 0.0f;
        selfModulated = selfModulated || b.g != 0.0f;
        fmConnected = fmConnected || f.inFM.IsAudioConnected();
        blendMoves = blendMoves || !b.lphp.IsSteady() || !b.bpMix.IsSteady();
        inputLevelMoves = inputLevelMoves || !b.attenuator.IsSteady();
        regulating = regulating || b.selfOscillating || f.loop.regulationGain > kRegulationFloor;
        kickPhase[n] = f.loop.kickPhase;
    }

    using F = const StateVariableFilter&;
    using C = const BlockControls&;
    const V zero = Splat<V>(0.0f);
    V J = zero;
    V K0 = zero;
    V ceiling = zero;
    V energyStep = zero;
    V energyKeep = zero;
    V lphp = zero;
    V lphpStep = zero;
    V bpMix = zero;
    V bpMixStep = zero;
    V attenuator = zero;
    V attenuatorStep = zero;
    V K = zero;
    SectionScales<V> scales{zero, zero, zero, zero, zero};
    Blend<V> blend{zero, zero, zero};
    if (reuse)
    {
        if constexpr (Lanes == 2)
        {
            const auto take = [&](std::size_t k) noexcept {
                V v;
                std::memcpy(&v, channels[0]->pairWorked[k], sizeof(V));
                return v;
            };
            J = take(0);
            K = take(1);
            energyStep = take(2);
            energyKeep = take(3);
            attenuator = take(4);
            scales = {take(5), take(6), take(7), take(8), take(9)};
            blend = {take(10), take(11), take(12)};
        }
    }
    else
    {
        J = gather([](F f, C) { return f.damping; });
        K0 = gather([](F f, C) { return f.baseCoefficient; });
        ceiling = gather([](F f, C) { return f.coefficientCeiling; });
        energyStep = gather([](F f, C) { return f.energyCoefficient; });
        energyKeep = gather([](F f, C) { return 1.0f - f.energyCoefficient; });
        lphp = gather([](F, C b) { return b.lphp.value; });
        lphpStep = gather([](F, C b) { return b.lphp.step; });
        bpMix = gather([](F, C b) { return b.bpMix.value; });
        bpMixStep = gather([](F, C b) { return b.bpMix.step; });
        attenuator = gather([](F, C b) { return b.attenuator.value; });
        attenuatorStep = gather([](F, C b) { return b.attenuator.step; });
        K = K0 < ceiling ? K0 : ceiling;
        scales = ScalesFor(K, J);
        blend = BlendAt(lphp, bpMix);
        if constexpr (Lanes == 2)
        {
            if (!fmConnected && !modulated && !regulating && !blendMoves && !inputLevelMoves)
            {
                // In the order the reuse above takes them.
                const V values[kPairWorkedValues] = {J,
                                                     K,
                                                     energyStep,
                                                     energyKeep,
                                                     attenuator,
                                                     scales.first,
                                                     scales.firstState,
                                                     scales.firstInput,
                                                     scales.secondKeep,
                                                     scales.second,
                                                     blend.lowpass,
                                                     blend.highpass,
                                                     blend.bandpass};
                std::memcpy(channels[0]->pairWorked, values, sizeof(values));
                channels[0]->pairPartner = channels[1];
                channels[0]->pairEpochs[0] = channels[0]->controlsEpoch;
                channels[0]->pairEpochs[1] = channels[1]->controlsEpoch;
            }
        }
    }
    // What only FM, modulation or regulation use is gathered only for blocks that take those paths: the usual
    // block leaves it, and the state it would write back, alone.
    const V fmPole = fmConnected ? gather([](F f, C) { return f.fmPole; }) : zero;
    const V fmPoleComplement = fmConnected ? gather([](F f, C) { return f.fmPoleComplement; }) : zero;
    // Both are 0 in every lane unless something modulates.
    const V m = modulated ? gather([](F, C b) { return b.m; }) : zero;
    const V g = modulated ? gather([](F, C b) { return b.g; }) : zero;

    // The loop works on local copies: the outputs live in the channels too, and would otherwise force every state
    // through memory on each sample.
    V s1 = gather([](F f, C) { return f.loop.s1; });
    V s2 = gather([](F f, C) { return f.loop.s2; });
    V s3 = gather([](F f, C) { return f.loop.s3; });
    V s4 = gather([](F f, C) { return f.loop.s4; });
    V previousLowpass = gather([](F f, C) { return f.loop.previousLowpass; });
    V previousBandpass = gather([](F f, C) { return f.loop.previousBandpass; });
    V energy = gather([](F f, C) { return f.loop.energy; });
    V regulationGain = regulating ? gather([](F f, C) { return f.loop.regulationGain; }) : zero;
    V regulationPole = regulating ? gather([](F f, C) { return f.loop.regulationPole; }) : zero;
    const V decayPole = regulating ? gather([](F f, C) { return f.poles.decay; }) : zero;
    const V slowPole = regulating ? gather([](F f, C) { return f.poles.slow; }) : zero;
    const V settlePole = regulating ? gather([](F f, C) { return f.poles.settle; }) : zero;
    const auto selfOscillating =
        (regulating ? gather([](F, C b) { return b.selfOscillating ? 1.0f : 0.0f; }) : zero) > 0.5f;
    // Unconnected, the FM input reads silence: its smoothing would only settle at the denormal guard.
    V fmState = fmConnected ? gather([](F f, C) { return f.loop.fmState; }) : Splat<V>(0.0f);

    V K2 = K + K;
    V H = Splat<V>(1.0f);
    V excess = Splat<V>(0.0f);

    // FM alone moves the cutoff independently of the filter, so its coefficients are worked out ahead, a chunk of
    // frames at a time, four values to an instruction and off the filter's own path.
    using Quad = typename FloatLanes<4>::type;
    const auto toQuad = [](V v) noexcept {
        if constexpr (Width == 4)
        {
            return v;
        }
        else
        {
            return Quad{} + v;
        }
    };
    const Quad quadK0 = toQuad(K0);
    const Quad quadJ = toQuad(J);
    const Quad quadCeiling = toQuad(ceiling);
    // Each array holds one value per channel and frame, a frame in each slot from 1 on; slot 0 keeps the last
    // frame of the chunk before, which a pair's second section, a frame behind, still needs.
    constexpr std::size_t kSlots = (kAheadFrames + 1) * Lanes + 3; // room for the last quad's spare lanes
    float aheadH[kSlots];
    float aheadK[kSlots];
    float aheadScales[5][kSlots];
    // One frame's values as the lanes of V, each channel's repeated in the upper half of a pair.
    const auto at = [](const float* values, std::size_t slot) noexcept {
        if constexpr (Width == 1)
        {
            return values[slot];
        }
        else
        {
            // Loaded straight into the register's lower half: a copy through memory would wait on its own store.
            const __m128 pair = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(values + slot * Lanes));
            return std::bit_cast<V>(_mm_movelh_ps(pair, pair));
        }
    };
    const auto workAhead = [&](std::size_t begin, std::size_t end) noexcept __attribute__((always_inline))
    {
        const std::size_t count = (end - begin) * Lanes;
        // Slot 0: the last frame of the chunk before (a whole one), or nothing the block reads.
        for (float* values :
             {aheadH, aheadK, aheadScales[0], aheadScales[1], aheadScales[2], aheadScales[3], aheadScales[4]})
        {
            for (std::size_t n = 0; n < Lanes; ++n)
            {
                values[n] = begin > 0 ? values[kAheadFrames * Lanes + n] : 0.0f;
            }
        }
        for (std::size_t i = begin; i < end; ++i)
        {
            V fmIn = LoadLanesRepeated<Width>(fm, i);
            fmIn = fmIn == fmIn ? fmIn : Splat<V>(0.0f);
            fmIn = LimitLanes(fmIn, Splat<V>(-kFMSignalLimit), Splat<V>(kFMSignalLimit));
            fmState = fmPole * fmState + (fmPoleComplement * fmIn + kDenormalGuard22);
            const V octaves = m * fmState;
            if constexpr (Width == 1)
            {
                aheadH[i - begin + 1] = octaves;
            }
            else
            {
                _mm_storel_pi(reinterpret_cast<__m64*>(aheadH + (i - begin + 1) * Lanes),
                              std::bit_cast<__m128>(octaves));
            }
        }
        // Whole quads: the last one's spare lanes work on octaves of 0 that nothing reads.
        for (std::size_t q = count; q % 4 != 0; ++q)
        {
            aheadH[Lanes + q] = 0.0f;
        }
        for (std::size_t q = Lanes; q < Lanes + count; q += 4)
        {
            Quad h;
            std::memcpy(&h, aheadH + q, sizeof(Quad));
            h = std::bit_cast<Quad>(Exp2Lanes(std::bit_cast<__m128>(h)));
            const Quad k = LimitLanes(quadK0 * h, Quad{}, quadCeiling);
            const SectionScales<Quad> quadScales = ScalesFor(k, quadJ);
            std::memcpy(aheadH + q, &h, sizeof(Quad));
            std::memcpy(aheadK + q, &k, sizeof(Quad));
            std::memcpy(aheadScales[0] + q, &quadScales.first, sizeof(Quad));
            std::memcpy(aheadScales[1] + q, &quadScales.firstState, sizeof(Quad));
            std::memcpy(aheadScales[2] + q, &quadScales.firstInput, sizeof(Quad));
            std::memcpy(aheadScales[3] + q, &quadScales.secondKeep, sizeof(Quad));
            std::memcpy(aheadScales[4] + q, &quadScales.second, sizeof(Quad));
        }
    };

    // One loop is made for each case of the block, so that no sample tests what the block already knows. Each is
    // kept in line: left a separate function, the loop would take the states it captures through memory.
    const auto run = [&](auto fmOn, auto modulatedOn, auto regulatingOn, auto aheadOn) noexcept
        __attribute__((always_inline))
    {
        for (std::size_t begin = 0; begin < frames; begin += kAheadFrames)
        {
            const std::size_t end = frames - begin < kAheadFrames ? frames : begin + kAheadFrames;
            if constexpr (decltype(aheadOn)::value)
            {
                workAhead(begin, end);
            }
            for (std::size_t i = begin; i < end; ++i)
            {
                if constexpr (decltype(aheadOn)::value)
                {
                    const std::size_t j = i - begin + 1;
                    H = at(aheadH, j);
                    K = at(aheadK, j);
                    K2 = K + K;
                    scales = {at(aheadScales[0], j), at(aheadScales[1], j), at(aheadScales[2], j),
                              at(aheadScales[3], j), at(aheadScales[4], j)};
                }
                else if constexpr (decltype(fmOn)::value)
                {
                    // Limiting the input rather than the state keeps the limit off the recursion's path; NaN is 0.
                    V fmIn = LoadLanesRepeated<Width>(fm, i);
                    fmIn = fmIn == fmIn ? fmIn : Splat<V>(0.0f);
                    fmIn = LimitLanes(fmIn, Splat<V>(-kFMSignalLimit), Splat<V>(kFMSignalLimit));
                    fmState = fmPole * fmState + (fmPoleComplement * fmIn + kDenormalGuard22);
                }
                if constexpr (decltype(modulatedOn)::value && !decltype(aheadOn)::value)
                {
                    const V octaves = m * fmState + g * previousLowpass;
                    for (std::size_t n = 0; n < Lanes; ++n)
                    {
                        SetLane(H, n, std::exp2(Lane(octaves, n)));
                    }
                    H = repeat(H);
                    K = LimitLanes(K0 * H, Splat<V>(0.0f), ceiling);
                    K2 = K + K;
                    scales = ScalesFor(K, J);
                }

                // Drive: the input plus, while an oscillation is held or fading, the band-pass at the regulated gain.
                const V drive = 0.1f * attenuator * LoadLanesRepeated<Width>(in, i);
                attenuator += attenuatorStep;
                V x = drive;
                if constexpr (decltype(regulatingOn)::value)
                {
                    // While self-oscillating, a small sine at the filter's own frequency starts the oscillation, then
                    // the band-pass is fed back at a gain regulated by its energy; after it, the gain fades.
                    const auto kicking = selfOscillating && energy < kOscillatingEnergy;
                    const auto holding = selfOscillating && !(energy < kOscillatingEnergy);
                    const auto quiet = energy < kLoudEnergy;
                    const auto veryLoud = !(energy < kVeryLoudEnergy);
                    // While every lane holds an oscillation on the same side of the energy thresholds, a branch (which
                    // the processor predicts) takes the decisions, so the gain does not wait for this sample's energy.
                    if (!AnyLane(!holding) && (!AnyLane(quiet) || !AnyLane(!quiet)) &&
                        (!AnyLane(veryLoud) || !AnyLane(!veryLoud)))
                    {
                        if (IsLaneSet(quiet, 0))
                        {
                            regulationPole = slowPole;
                            regulationGain = (1.0f - slowPole) + slowPole * regulationGain + kDenormalGuard22;
                        }
                        else
                        {
                            const V target = IsLaneSet(veryLoud, 0) ? Splat<V>(kVeryLoudTarget) : Splat<V>(kLoudTarget);
                            regulationPole = settlePole;
                            regulationGain =
                                (1.0f - settlePole) * target + settlePole * regulationGain + kDenormalGuard22;
                        }
                        x = drive + (zero + regulationGain * previousBandpass) + regulationGain * previousBandpass;
                    }
                    else
                    {
                        const auto fading = !selfOscillating && regulationGain > kRegulationFloor;
                        const V decayed = regulationGain * decayPole + kDenormalGuard22;
                        const V target = veryLoud ? Splat<V>(kVeryLoudTarget) : Splat<V>(kLoudTarget);
                        const V held =
                            quiet ? (1.0f - slowPole) + slowPole * regulationGain + kDenormalGuard22
                                  : (1.0f - settlePole) * target + settlePole * regulationGain + kDenormalGuard22;
                        V kick = zero;
                        if (AnyLane(kicking))
                        {
                            for (std::size_t n = 0; n < Lanes; ++n)
                            {
                                if (IsLaneSet(kicking, n))
                                {
                                    SetLane(kick, n, kKickLevel * std::sin(kTwoPi * kickPhase[n]));
                                    float phase = kickPhase[n] + Lane(H, n) * controls[n].kickStep;
                                    if (phase > 1.0f)
                                    {
                                        phase -= std::floor(phase);
                                    }
                                    // An infinite step leaves no phase to keep.
                                    kickPhase[n] = phase >= 0.0f && phase <= 1.0f ? phase : 0.0f;
                                }
                            }
                            kick = repeat(kick);
                        }
                        const V kicked = regulationGain * regulationPole + kDenormalGuard22;
                        regulationGain = fading    ? (decayed > kRegulationFloor ? decayed : zero)
                                         : kicking ? kicked
                                         : holding ? held
                                                   : regulationGain;
                        regulationPole = fading    ? decayPole
                                         : holding ? (quiet ? slowPole : settlePole)
                                                   : regulationPole;
                        const V o = fading ? decayed : selfOscillating ? regulationGain : zero;
                        const V share = kicking ? Splat<V>(kKickBandpassShare) : holding ? regulationGain : zero;
                        x = drive + (kick + share * previousBandpass) + o * previousBandpass;
                    }
                }

                // Each state reaches its next value through one product and two sums, which sets the pace of the loop;
                // the outputs are taken beside that path.
                const V hp = (x - s2) * scales.first - scales.firstState * s1;
                const V bpIn = scales.first * s1 + (scales.firstInput * x - scales.firstInput * s2);
                const V bp = Saturate(bpIn, excess);
                // The low-pass shares the state's guarded sum: one product and one sum from the band-pass.
                const V guarded = s2 + kDenormalGuard22;
                const V lp = guarded + K * bp;
                s1 = bp + (bpIn - s1);
                s2 = guarded + K2 * bp;

                const V bp2In = scales.secondKeep * s3 + (scales.second * lp - scales.second * s4);
                const V bp2 = Saturate(bp2In, excess);
                const V lp2 = s4 + K * bp2;
                s3 = bp2 + (bp2In - s3);
                s4 = s4 + K2 * bp2;

                if (blendMoves)
                {
                    blend = BlendAt(lphp, bpMix);
                    lphp += lphpStep;
                    bpMix += bpMixStep;
                }
                const V main = blend.lowpass * lp + blend.highpass * hp + blend.bandpass * bp;
                for (std::size_t n = 0; n < Lanes; ++n)
                {
                    outs[n][0][i] = Lane(main, n);
                    outs[n][1][i] = Lane(lp2, n);
                }
                if (extrasRead || i == 0)
                {
                    const V notch = x - J * bp;
                    for (std::size_t n = 0; n < Lanes; ++n)
                    {
                        outs[n][2][i] = Lane(hp, n);
                        outs[n][3][i] = Lane(bp, n);
                        outs[n][4][i] = Lane(notch, n);
                    }
                }

                previousLowpass = lp;
                previousBandpass = bp;
                energy = energyKeep * energy + (energyStep * (bp * bp) + kEnergyDenormalGuard);
            }
        }
    };
    // A pair's plain block: the register's upper lanes, idle otherwise, run the second section a frame behind the
    // first, so that both sections of both channels take one set of instructions. Lanes 0 and 1 hold the first
    // section of each channel at frame i, lanes 2 and 3 the second at frame i - 1, whose input is the first's
    // low-pass of the frame before. The arithmetic of each section is its own, operation for operation.
    const auto runStaggered = [&](auto aheadOn, auto extrasOn, auto levelMovesOn) noexcept
        __attribute__((always_inline))
    {
        // A steady input level is one factor for the block: (0.1 level) x, as the ramp's first frame takes it.
        constexpr bool kLevelMoves = decltype(levelMovesOn)::value;
        const V inputGain = 0.1f * attenuator;
        // What a frame takes from the cutoff: both halves' section factors, and the first's for its high-pass.
        struct Coefficients
        {
            V K;
            V K2;
            V keep;
            V input;
            V first;
            V firstState;
        };
        const Coefficients steady{K,
                                  K2,
                                  LowerHalves(scales.first, scales.secondKeep),
                                  LowerHalves(scales.firstInput, scales.second),
                                  scales.first,
                                  scales.firstState};
        // Worked out ahead: the first half's at slot `now`, the second's at `before`.
        const auto aheadAt = [&](std::size_t now, std::size_t before) noexcept __attribute__((always_inline))
        {
            const V k = LowerHalves(at(aheadK, now), at(aheadK, before));
            return Coefficients{k,
                                k + k,
                                LowerHalves(at(aheadScales[0], now), at(aheadScales[3], before)),
                                LowerHalves(at(aheadScales[2], now), at(aheadScales[4], before)),
                                at(aheadScales[0], now),
                                at(aheadScales[1], now)};
        };
        const V guard = LowerHalves(Splat<V>(kDenormalGuard22), Splat<V>(0.0f));
        V sa = LowerHalves(s1, s3);
        V sb = LowerHalves(s2, s4);
        V lp = previousLowpass;
        // One frame: the first section at `i` when `first`, the second at i - 1 when `second`; the first section's
        // extra outputs when `extras`.
        const auto frame = [&](std::size_t i, auto first, auto second, auto extras, const Coefficients& c) noexcept
            __attribute__((always_inline))
        {
            constexpr bool kFirst = decltype(first)::value;
            constexpr bool kSecond = decltype(second)::value;
            constexpr bool kExtras = decltype(extras)::value;
            V x = lp;
            if constexpr (kFirst)
            {
                if constexpr (kLevelMoves)
                {
                    x = 0.1f * attenuator * LoadLanesRepeated<Width>(in, i);
                    attenuator += attenuatorStep;
                }
                else
                {
                    x = inputGain * LoadLanesRepeated<Width>(in, i);
                }
            }
            const V hp = (x - sb) * c.first - c.firstState * sa;
            const V bpIn = c.keep * sa + (c.input * LowerHalves(x, lp) - c.input * sb);
            // Both halves count towards the clip light only where both run.
            V frameExcess = Splat<V>(0.0f);
            const V bp = Saturate(bpIn, kFirst && kSecond ? excess : frameExcess);
            const V guarded = sb + guard;
            const V nextLp = guarded + c.K * bp;
            const V nextSa = bp + (bpIn - sa);
            const V nextSb = guarded + c.K2 * bp;
            if constexpr (kFirst && kSecond)
            {
                sa = nextSa;
                sb = nextSb;
            }
            else if constexpr (kFirst)
            {
                sa = LowerHalves(nextSa, UpperHalves(sa, sa));
                sb = LowerHalves(nextSb, UpperHalves(sb, sb));
                excess += LowerHalves(frameExcess, Splat<V>(0.0f));
            }
            else
            {
                sa = LowerHalves(sa, UpperHalves(nextSa, nextSa));
                sb = LowerHalves(sb, UpperHalves(nextSb, nextSb));
                excess += LowerHalves(Splat<V>(0.0f), UpperHalves(frameExcess, frameExcess));
            }
            if constexpr (kSecond)
            {
                for (std::size_t n = 0; n < Lanes; ++n)
                {
                    outs[n][1][i - 1] = Lane(nextLp, n + 2);
                }
            }
            if constexpr (kFirst)
            {
                if (blendMoves)
                {
                    blend = BlendAt(lphp, bpMix);
                    lphp += lphpStep;
                    bpMix += bpMixStep;
                }
                const V main = blend.lowpass * nextLp + blend.highpass * hp + blend.bandpass * bp;
                for (std::size_t n = 0; n < Lanes; ++n)
                {
                    outs[n][0][i] = Lane(main, n);
                }
                if constexpr (kExtras)
                {
                    const V notch = x - J * bp;
                    for (std::size_t n = 0; n < Lanes; ++n)
                    {
                        outs[n][2][i] = Lane(hp, n);
                        outs[n][3][i] = Lane(bp, n);
                        outs[n][4][i] = Lane(notch, n);
                    }
                }
                lp = nextLp;
                previousBandpass = bp;
                energy = energyKeep * energy + (energyStep * (bp * bp) + kEnergyDenormalGuard);
            }
        };
        if constexpr (decltype(aheadOn)::value)
        {
            std::size_t last = 0;
            for (std::size_t begin = 0; begin < frames; begin += kAheadFrames)
            {
                const std::size_t end = frames - begin < kAheadFrames ? frames : begin + kAheadFrames;
                workAhead(begin, end);
                for (std::size_t i = begin; i < end; ++i)
                {
                    last = i - begin + 1;
                    // The first frame writes every output: an unread one keeps that sample for CV readers.
                    if (i == 0)
                    {
                        frame(i, std::true_type{}, std::false_type{}, std::true_type{}, aheadAt(last, last - 1));
                    }
                    else
                    {
                        frame(i, std::true_type{}, std::true_type{}, extrasOn, aheadAt(last, last - 1));
                    }
                }
            }
            if (frames > 0)
            {
                frame(frames, std::false_type{}, std::true_type{}, extrasOn, aheadAt(last, last));
            }
        }
        else if (frames > 0)
        {
            frame(0, std::true_type{}, std::false_type{}, std::true_type{}, steady);
            for (std::size_t i = 1; i < frames; ++i)
            {
                frame(i, std::true_type{}, std::true_type{}, extrasOn, steady);
            }
            frame(frames, std::false_type{}, std::true_type{}, extrasOn, steady);
        }
        s1 = LowerHalves(sa, sa);
        s2 = LowerHalves(sb, sb);
        s3 = UpperHalves(sa, sa);
        s4 = UpperHalves(sb, sb);
        previousLowpass = LowerHalves(lp, lp);
        excess = excess + UpperHalves(excess, excess);
    };

    const auto runStaggeredFor = [&](auto aheadOn) noexcept __attribute__((always_inline))
    {
        if (extrasRead)
        {
            runStaggered(aheadOn, std::true_type{}, std::true_type{});
        }
        else if (inputLevelMoves || decltype(aheadOn)::value)
        {
            runStaggered(aheadOn, std::false_type{}, std::true_type{});
        }
        else
        {
            runStaggered(aheadOn, std::false_type{}, std::false_type{});
        }
    };
    const auto dispatch = [&](auto fmOn, auto modulatedOn, auto aheadOn) noexcept __attribute__((always_inline))
    {
        if (regulating)
        {
            run(fmOn, modulatedOn, std::true_type{}, aheadOn);
        }
        else
        {
            run(fmOn, modulatedOn, std::false_type{}, aheadOn);
        }
    };
    if (fmConnected && !selfModulated)
    {
        if constexpr (Width == 4)
        {
            if (!regulating)
            {
                runStaggeredFor(std::true_type{});
            }
            else
            {
                dispatch(std::true_type{}, std::true_type{}, std::true_type{});
            }
        }
        else
        {
            dispatch(std::true_type{}, std::true_type{}, std::true_type{});
        }
    }
    else if (fmConnected)
    {
        dispatch(std::true_type{}, std::true_type{}, std::false_type{});
    }
    else if (modulated)
    {
        dispatch(std::false_type{}, std::true_type{}, std::false_type{});
    }
    else if constexpr (Width == 4)
    {
        if (regulating)
        {
            dispatch(std::false_type{}, std::false_type{}, std::false_type{});
        }
        else
        {
            runStaggeredFor(std::false_type{});
        }
    }
    else
    {
        dispatch(std::false_type{}, std::false_type{}, std::false_type{});
    }

    for (std::size_t n = 0; n < Lanes; ++n)
    {
        StateVariableFilter& f = *channels[n];
        LoopState& state = f.loop;
        state.s1 = Lane(s1, n);
        state.s2 = Lane(s2, n);
        state.s3 = Lane(s3, n);
        state.s4 = Lane(s4, n);
        state.previousLowpass = Lane(previousLowpass, n);
        state.previousBandpass = Lane(previousBandpass, n);
        state.fmState = Lane(fmState, n);
        state.energy = Lane(energy, n);
        if (regulating)
        {
            state.kickPhase = kickPhase[n];
            state.regulationPole = Lane(regulationPole, n);
            state.regulationGain = Lane(regulationGain, n);
        }
        f.ShowClip(Lane(excess, n), frames);
    }
}

void StateVariableFilter::ProcessBlock(std::size_t frames) noexcept
{
    StateVariableFilter* const channels[] = {this};
    ProcessLanes(channels, frames);
}

void StateVariableFilter::ProcessPair(StateVariableFilter& first, StateVariableFilter& second,
                                      std::size_t frames) noexcept
{
    StateVariableFilter* const channels[] = {&first, &second};
    ProcessLanes(channels, frames);
}

} // namespace nd4
