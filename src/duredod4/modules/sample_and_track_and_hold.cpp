/*
 * Captures a signal, or noise made here when none is patched, into a held and a tracked value,
 * both driven by one gate and a button. The button is classified once per block, the gate at each
 * iteration. Held value, tracked value and the armed flag carry over between blocks, which lets an
 * edge or a hold cross a block boundary.
 */
#include "duredod4/modules/sample_and_track_and_hold.h"

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/seeded_random.h"

namespace nd4
{
namespace
{

// With a stride of 0 each iteration writes sample 0, so the loop needs no branch for an output
// that is not read at audio rate.
std::size_t WriteStride(const OutputBuffer& output) noexcept
{
    return output.NeedsFirstSampleOnly() ? 0 : 1;
}

bool IsPatched(const InputBuffer& input) noexcept
{
    return input.IsAudioConnected() || input.IsFedByValue();
}

} // namespace

SampleAndTrackAndHold::SampleAndTrackAndHold(float rate)
    : Module<SampleAndTrackAndHold>(rate), generator(MakeSeededGenerator())
{
    outSHSignal.constantCapable = true;
    outTHSignal.constantCapable = true;
}

float SampleAndTrackAndHold::NextNoise() noexcept
{
    // Scales 32 random bits in double, as a float cannot hold them exactly: word 0 gives -5, word
    // 2147483648 gives 0.
    const std::uint32_t word = static_cast<std::uint32_t>(generator());
    return static_cast<float>(static_cast<double>(word) * (10.0 / 4294967296.0) - 5.0);
}

void SampleAndTrackAndHold::ProcessAlternateBlock(std::size_t frames) noexcept
{
    // Requiring a dark LED keeps blocks running until it has faded. A skipped block leaves a
    // pending reset waiting.
    if (inManualGate.Peek() <= kGateThreshold && outGateLed.value <= 0.0f && !IsPatched(inSignal) && !IsPatched(inGate))
    {
        return;
    }
    ProcessBlock(frames);
}

void SampleAndTrackAndHold::ProcessBlock(std::size_t frames) noexcept
{
    const float* signal = inSignal.Samples();
    const std::size_t signalStep = inSignal.ReadStep();
    const bool signalPresent = IsPatched(inSignal);
    const float* gate = inGate.Samples();
    const std::size_t gateStep = inGate.ReadStep();

    const float manualPrevious = inManualGate.PreviousPlain();
    const GateEdge manual = ClassifyGate(manualPrevious, inManualGate.Read());

    outSHSignal.MarkWritten();
    outTHSignal.MarkWritten();
    float* sh = outSHSignal.samples;
    float* th = outTHSignal.samples;
    const std::size_t shStride = WriteStride(outSHSignal);
    const std::size_t thStride = WriteStride(outTHSignal);

    if (resetPending)
    {
        resetPending = false;
        held = 0.0f;
        tracked = 0.0f;
        armed = true;
    }

    // An audio-rate gate must be scanned in full even if no output is read, or short gates would
    // be missed.
    const bool perSample = gateStep == 1 || shStride == 1 || thStride == 1;
    const std::size_t count = perSample ? frames : 1;
    bool gateSeen = false;

    for (std::size_t i = 0; i < count; ++i)
    {
        const float x = signalPresent ? signal[i * signalStep] : NextNoise();
        const float g = gate[i * gateStep];
        gateSeen = gateSeen || g >= kGateThreshold;

        float trackOut;
        // Holds for the whole block, so the last sample stays in held. Disarming under a high gate
        // stops that gate from sampling again once the button block is over.
        if (manual == GateEdge::rising)
        {
            held = x;
            if (g >= kGateThreshold)
            {
                armed = false;
            }
            trackOut = x;
        }
        else
        {
            // A gate going 2.1, 1.95, 2.1 samples once; it has to drop below 1.9, say to 1.85,
            // before the next 2.1 samples again.
            if (armed && g >= kGateThreshold)
            {
                held = x;
                armed = false;
            }
            else if (!armed && g < kRearmThreshold)
            {
                armed = true;
            }
            if (manual == GateEdge::high || g >= kGateThreshold)
            {
                trackOut = x;
            }
            else
            {
                trackOut = tracked;
            }
        }
        sh[i * shStride] = held;
        th[i * thStride] = trackOut;
        tracked = trackOut;
    }

    const bool manualOn = manual == GateEdge::rising || manual == GateEdge::high;
    outGateLed.Update(manualOn || gateSeen ? kTriggerPulse : 0.0f);
}

} // namespace nd4
