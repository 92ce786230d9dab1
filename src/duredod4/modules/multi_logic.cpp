/*
 * Thresholds two gate inputs, optionally inverts them, and writes their AND, OR and XOR as gate
 * levels. RunBlock captures the inputs and the three inversion switches once in a Gates value,
 * then runs Combine once per output. Each run may cover a different number of frames, so each
 * returns its own Seen summary, from which the LEDs are updated.
 */
#include "duredod4/modules/multi_logic.h"

#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{
namespace
{

// The step multiplies the frame index: 0 makes every frame read sample 0, while 1 walks through
// the buffer.
struct Gates
{
    const float* a;
    const float* b;
    std::size_t stepA;
    std::size_t stepB;
    bool notA;
    bool notB;
    bool notOut;
};

// Flags collected with OR over the computed frames; a and b are the states after inversion.
struct Seen
{
    bool a = false;
    bool b = false;
    bool result = false;
};

constexpr float GateLevel(bool high) noexcept
{
    return high ? kTriggerPulse : 0.0f;
}

// Computes `frames` samples of one output and reports which signals were high in any of them.
template <typename Operation>
Seen Combine(const Gates& gates, Operation operation, float* out, std::size_t frames) noexcept
{
    Seen seen;
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Comparing two bools with != acts as an exclusive or, so the switch flips the gate: 3 V
        // with notA on gives true != true, which is low.
        const bool a = (gates.a[i * gates.stepA] >= kGateThreshold) != gates.notA;
        const bool b = (gates.b[i * gates.stepB] >= kGateThreshold) != gates.notB;
        const bool result = operation(a, b) != gates.notOut;
        out[i] = GateLevel(result);
        seen.a = seen.a || a;
        seen.b = seen.b || b;
        seen.result = seen.result || result;
    }
    return seen;
}

constexpr auto kAnd = [](bool a, bool b) noexcept { return a && b; };
constexpr auto kOr = [](bool a, bool b) noexcept { return a || b; };
constexpr auto kXor = [](bool a, bool b) noexcept { return a != b; };

std::size_t FramesFor(const OutputBuffer& output, std::size_t frames) noexcept
{
    return output.NeedsFirstSampleOnly() ? 1 : frames;
}

} // namespace

MultiLogic::MultiLogic(float rate) : Module<MultiLogic>(rate)
{
    outAnd.constantCapable = true;
    outOr.constantCapable = true;
    outXor.constantCapable = true;
}

void MultiLogic::RunBlock(std::size_t outputFrames) noexcept
{
    // Filled by position, so the order here must match the member order of Gates.
    const Gates gates{inA.Samples(),
                      inB.Samples(),
                      inA.ReadStep(),
                      inB.ReadStep(),
                      inANot.Read() >= kGateThreshold,
                      inBNot.Read() >= kGateThreshold,
                      inOutNot.Read() >= kGateThreshold};

    const Seen seenAnd = Combine(gates, kAnd, outAnd.samples, FramesFor(outAnd, outputFrames));
    const Seen seenOr = Combine(gates, kOr, outOr.samples, FramesFor(outOr, outputFrames));
    const Seen seenXor = Combine(gates, kXor, outXor.samples, FramesFor(outXor, outputFrames));

    // If outAnd needs one sample while outOr needs all, a gate rising at frame 10 can light the Or
    // LED but not these.
    outALed.Update(GateLevel(seenAnd.a));
    outBLed.Update(GateLevel(seenAnd.b));
    outANotLed.Update(GateLevel(gates.notA));
    outBNotLed.Update(GateLevel(gates.notB));
    outOutNotLed.Update(GateLevel(gates.notOut));
    outAndLed.Update(GateLevel(seenAnd.result));
    outOrLed.Update(GateLevel(seenOr.result));
    outXorLed.Update(GateLevel(seenXor.result));

    outAnd.MarkWritten();
    outOr.MarkWritten();
    outXor.MarkWritten();
}

} // namespace nd4
