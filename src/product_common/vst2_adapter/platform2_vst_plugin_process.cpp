// The host's audio entry: slices of at most 512 frames through the synth controller, then the host bypass.

#include "product_common/vst2_adapter/platform2_vst_plugin.h"

#include "core/scoped_no_denormals.h"
#include "product_common/kernel/pin_list.h"
#include "product_common/synth_controller/orx_synth_controller.h"

#include <algorithm>
#include <cstring>

namespace
{

// Bounds the pointer arrays on the stack; TakeChannels clamps a larger declared count to it.
constexpr int kMaxChannels = 16;
// A buffer of 1200 frames runs as slices of 512, 512 and 176.
constexpr VstInt32 kMaxSliceFrames = 512;
constexpr VstInt32 kTimeRequest = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
/** A 2 ms ramp: the step per sample is 1 / (0.002 × rate). */
constexpr float kRampStepTimesRate = 499.99997f;
// Buffers at least this long use the fixed 2 ms step in ApplyBypass; shorter ones spread the ramp
// over their whole length.
constexpr double kShortestRampSeconds = 0.002;

/** Copies up to `declared` host pointers into `slots` and answers the number of leading non-null ones. */
VstInt32 TakeChannels(float** host, VstInt32 declared, float* (&slots)[kMaxChannels]) noexcept
{
    // The slots past the declared count stay null, which is what ends the scan below.
    std::fill(std::begin(slots), std::end(slots), nullptr);
    const VstInt32 count = std::clamp(declared, 0, kMaxChannels);
    if (host != nullptr)
    {
        std::copy(host, host + count, slots);
    }
    VstInt32 usable = 0;
    // Counting stops at the first null, so the usable channels are contiguous: pointers set, set,
    // null, set give 2, and the fourth is not used.
    while (usable < kMaxChannels && slots[usable] != nullptr)
    {
        ++usable;
    }
    return usable;
}

} // namespace

void Platform2VSTPlugIn::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    Voltarium::ScopedNoDenormals noDenormals;

    const VstInt32 level = getCurrentProcessLevel();
    // Every level other than user and offline counts as realtime, including one the host does not
    // name.
    const bool realtime = level != kVstProcessLevelUser && level != kVstProcessLevelOffline;

    // Local copies that the slice loop moves forward; the host's own pointer arrays are not
    // changed.
    float* in[kMaxChannels];
    float* out[kMaxChannels];
    const VstInt32 inputCount = TakeChannels(inputs, cEffect.numInputs, in);
    const VstInt32 outputCount = TakeChannels(outputs, cEffect.numOutputs, out);

    // The dry input of the whole buffer, kept before the engine may write over shared host buffers.
    const BypassState::State bypass = bypass_.Get();
    if (inputCount > 0 && bypass != BypassState::kOff && sampleFrames > 0)
    {
        if (stash_.size() < static_cast<std::size_t>(inputCount))
        {
            stash_.resize(static_cast<std::size_t>(inputCount)); // only when no shell prepared it
        }
        for (VstInt32 c = 0; c < inputCount; ++c)
        {
            // Up to the 2048 frames reserved in canDo this only changes the size; a longer buffer
            // makes the vector allocate.
            stash_[c].resize(static_cast<std::size_t>(sampleFrames));
            std::memcpy(stash_[c].data(), in[c], sizeof(float) * static_cast<std::size_t>(sampleFrames));
        }
    }

    ProcessTimeInfo transport;
    // Stays null when the host gives no time info, and the controller then receives null instead
    // of a default transport.
    ProcessTimeInfo* time = nullptr;
    float hostRate = 0.0f;
    if (const VstTimeInfo* info = getTimeInfo(kTimeRequest))
    {
        transport.playing = (info->flags & kVstTransportPlaying) != 0;
        transport.position = info->ppqPos;
        transport.tempo = static_cast<float>(info->tempo);
        hostRate = static_cast<float>(info->sampleRate);
        time = &transport;
    }

    OrxSynthController* controller = GetSynthController();
    for (VstInt32 remaining = sampleFrames; remaining > 0;)
    {
        const VstInt32 n = std::min(remaining, kMaxSliceFrames);
        if (controller != nullptr)
        {
            controller->process(&midi_, nullptr, in, out, static_cast<std::uint64_t>(n), realtime,
                                static_cast<std::uint64_t>(inputCount), static_cast<std::uint64_t>(outputCount),
                                time);
        }
        // Runs with or without a controller, by the same count as the channel pointers, so events
        // and audio stay in step from slice to slice.
        midi_.Advance(static_cast<std::uint32_t>(n));
        // Only the usable channels move; the null slots behind them are left alone.
        for (VstInt32 c = 0; c < inputCount; ++c)
        {
            in[c] += n;
        }
        for (VstInt32 c = 0; c < outputCount; ++c)
        {
            out[c] += n;
        }
        remaining -= n;
        if (remaining > 0 && time != nullptr && hostRate > 0.0f)
        {
            // Frames become quarter notes: 512 frames at 120 BPM and 48000 Hz give 512 / 60 × 120
            // / 48000, about 0.0213. The last slice needs no step, as the next call reads the
            // position from the host again.
            transport.position += n * (1.0 / 60.0) * transport.tempo / hostRate;
        }
    }

    // The state read before the engine ran: the one the stash was taken for. A switch made since then waits
    // for the next buffer.
    if (ownWrapper_)
    {
        // By now the pointers in out stand at the end of the buffer, so the starts are taken from
        // the host again. The ramp then covers the whole buffer rather than each slice.
        float* host[kMaxChannels];
        TakeChannels(outputs, cEffect.numOutputs, host);
        ApplyBypass(bypass, host, outputCount, inputCount, std::max<VstInt32>(sampleFrames, 0));
    }
}

void Platform2VSTPlugIn::ApplyBypass(BypassState::State state, float** outputs, VstInt32 outputCount,
                                     VstInt32 inputCount, VstInt32 frames) noexcept
{
    // Answers null when the output has no matching input or the stash is shorter than the buffer.
    // The callers then treat the dry signal as silence.
    const auto dryOf = [&](VstInt32 c) -> const float* {
        return c < inputCount && static_cast<std::size_t>(c) < stash_.size() &&
                       stash_[c].size() >= static_cast<std::size_t>(frames)
                   ? stash_[c].data()
                   : nullptr;
    };

    if (state == BypassState::kBypassed)
    {
        for (VstInt32 c = 0; c < outputCount; ++c)
        {
            const float* dry = dryOf(c);
            for (VstInt32 k = 0; k < frames; ++k)
            {
                outputs[c][k] = dry != nullptr ? dry[k] : 0.0f;
            }
        }
        return;
    }
    if (state != BypassState::kSwitchingOn && state != BypassState::kSwitchingOff)
    {
        return;
    }

    const float rate = getSampleRate();
    // At 48000 Hz, 480 frames last 10 ms, so the step is about 0.0104 and the ramp ends near frame
    // 96. 64 frames last only 1.3 ms, so the step is 1/64. Either way the ramp finishes within
    // this buffer.
    const float step = frames > 0 && rate > 0.0f && frames / static_cast<double>(rate) >= kShortestRampSeconds
                           ? kRampStepTimesRate / rate
                           : (frames > 0 ? 1.0f / static_cast<float>(frames) : 1.0f);
    // Switching the bypass on fades the engine out towards the dry signal; switching it off fades
    // the engine back in.
    const bool fadingOut = state == BypassState::kSwitchingOn;
    for (VstInt32 c = 0; c < outputCount; ++c)
    {
        const float* dry = dryOf(c);
        float* samples = outputs[c];
        for (VstInt32 k = 0; k < frames; ++k)
        {
            // Counting from k + 1 lets a short buffer reach the full ramp on its last sample: 64 ×
            // 1/64 = 1.
            const float ramp = static_cast<float>(k + 1) * step;
            const float gain = fadingOut ? std::max(1.0f - ramp, 0.0f) : std::min(ramp, 1.0f);
            // At full gain the engine's output passes untouched, not a rounding step away from it.
            if (gain < 1.0f)
                samples[k] = dry != nullptr ? dry[k] + gain * (samples[k] - dry[k]) : samples[k] * gain;
        }
    }
    // Comes after all channels, with the state this buffer was ramped for.
    bypass_.CompleteRamp(state);
}
