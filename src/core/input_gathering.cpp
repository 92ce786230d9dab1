// Per-block preparation of a module's inputs before its DSP object runs (audio thread).

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/module_io.h"
#include "core/per_block_slew.h"
#include "core/shared_value.h"
#include "core/synth_state.h"
#include "duredod4/blocks/finite_fallback.h"
#include "platform/os/os_log.h"

namespace Voltarium
{
namespace
{

constexpr float kAmountScale = 0.2f; // modulation amount 5 passes a source one to one
constexpr float kGainScale = 0.2f;   // attenuator 5 is unity gain

/** The buffer the port reads now, or null when that is its default source. */
nd4::OutputBuffer* CurrentProducerBuffer(const nd4::InputBuffer& port) noexcept
{
    return port.source != port.defaultSource ? port.source : nullptr;
}

constexpr std::uint32_t kNegativeZero = 0x80000000u;

/** What adding every unwired slot's term (amount x 0.2 x 0) in slot order makes of a sum of -0. */
float SumWithUnwiredSlots(const VarInputDesc& desc, float sum) noexcept
{
    for (std::size_t i = 0; i < desc.slotCount && i < desc.slots.size(); ++i)
    {
        const ModulationSlot& slot = desc.slots[i];
        if ((desc.wiredSlots & (1u << i)) == 0)
            sum += nd4::FiniteOr(LoadShared(*slot.amountSource), 0.0f) * kAmountScale * 0.0f;
    }
    return sum;
}

void FillConstant(nd4::OutputBuffer& buffer, float value, std::size_t frames) noexcept
{
    if (value == 0.0f)
    {
        buffer.WriteSilence(frames);
        return;
    }
    std::fill_n(buffer.samples, frames, value);
    buffer.silentPrefix = 0;
}

} // namespace

// Non-finite values are read as 0 before they are slewed (a NaN would stay in the slew for good) and once more after
// the sum, which huge finite terms may overflow.

void VarInputDesc::Gather() noexcept
{
    const float wanted = nd4::FiniteOr(LoadShared(*valueSource), 0.0f);
    if (smooth)
    {
        SlewPerBlock(wanted, current, target, step, restart);
    }
    else
    {
        current = wanted;
        target = wanted;
        restart = false;
    }
    float gathered = current;
    std::uint32_t wired = wiredSlots;
    if (slotCount < slots.size())
        wired &= (1u << slotCount) - 1u;
    for (; wired != 0; wired &= wired - 1u)
    {
        ModulationSlot& slot = slots[static_cast<std::size_t>(std::countr_zero(wired))];
        SlewPerBlock(nd4::FiniteOr(LoadShared(*slot.amountSource), 0.0f), slot.current, slot.target, slot.step,
                     slot.restart);
        gathered += slot.current * kAmountScale * nd4::FiniteOr(*slot.source, 0.0f);
    }
    // An unwired slot would add amount x 0, which changes nothing but the sign of a zero sum: -0 turns +0 when any
    // such term is +0.
    if (std::bit_cast<std::uint32_t>(gathered) == kNegativeZero) [[unlikely]]
        gathered = SumWithUnwiredSlots(*this, gathered);
    output = nd4::FiniteOr(gathered, 0.0f);
}

void ModulationSlot::CatchUp(std::uint64_t blockCounter, bool inputGathered) noexcept
{
    // The input's first gathering is still due: it takes every amount as it stands.
    if (!inputGathered)
        return;
    const float wanted = nd4::FiniteOr(LoadShared(*amountSource), 0.0f);
    // Once current, target and wanted agree the slew has nothing left to do, however many blocks remain.
    for (std::uint64_t missed = blockCounter - lastGathered; missed > 0; --missed)
    {
        if (!restart && current == target && target == wanted)
            break;
        SlewPerBlock(wanted, current, target, step, restart);
    }
}

void AudioInputDesc::Gather(SynthState& state) noexcept
{
    const std::size_t frames = state.GetRenderBlockLength();
    const float g0 = current;
    const float wanted = nd4::FiniteOr(LoadShared(*attenuatorSource), 0.0f) * kGainScale;
    SlewPerBlock(wanted, current, target, step, restart);
    const float g1 = current;
    const float level = defaultLevel;

    if (producer == nullptr)
    {
        if (level == 0.0f || (g0 == 1.0f && wanted == 1.0f))
        {
            port->ResetSource();
            return;
        }
        nd4::OutputBuffer* scratch = state.TakeScratchBuffer();
        if (scratch == nullptr)
            return;
        const float from = nd4::FiniteOr(g0 * level, 0.0f);
        const float to = nd4::FiniteOr(g1 * level, 0.0f);
        if (from == to)
        {
            std::fill(std::begin(scratch->samples), std::end(scratch->samples), from);
        }
        else
        {
            for (std::size_t i = 0; i < frames; ++i)
                scratch->samples[i] = nd4::FiniteOr(
                    from + static_cast<float>(i + 1) * (g1 - g0) * level / static_cast<float>(frames), 0.0f);
        }
        scratch->silentPrefix = 0;
        port->SetSource(scratch);
        return;
    }

    if (sourceKind == kSourceAudioOutput)
    {
        float s0 = g1, s1 = g1, l0 = 0.0f, l1 = 0.0f;
        if (transition == 3)
        {
            s0 = g1, s1 = 0.0f, l0 = 0.0f, l1 = g1;
        }
        else if (transition == 1)
        {
            pendingBuffer = CurrentProducerBuffer(*port);
            if (pendingBuffer != nullptr)
                s0 = 0.0f, s1 = g1, l0 = g0, l1 = 0.0f;
            else
                transition = 2;
        }
        // Unity: the port reads the producer's buffer directly, unless it holds a sample that is not finite.
        if ((transition == 0 || transition == 2) && g1 == 1.0f && nd4::AllFinite(port->Samples(), frames))
            return;
        if (transition == 2)
            pendingBuffer = CurrentProducerBuffer(*port);

        const float* in = port->Samples(); // before the port is fed from the scratch buffer
        nd4::OutputBuffer* scratch = state.TakeScratchBuffer();
        if (scratch == nullptr)
            return;
        const float n = static_cast<float>(frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            const float x = static_cast<float>(i);
            scratch->samples[i] =
                nd4::FiniteOr(in[i] * (s0 + x * (s1 - s0) / n) + level * (l0 + x * (l1 - l0) / n), 0.0f);
        }
        scratch->silentPrefix = 0;
        port->SetSource(scratch);
        return;
    }

    // A CV output feeds the audio input.
    const float x = cvSource != nullptr ? nd4::FiniteOr(g1 * nd4::FiniteOr(*cvSource->valuePtr, 0.0f), 0.0f) : 0.0f;
    if (port->Resolved().hybrid)
    {
        heldValue = x;
        port->SetVarSource(&heldValue);
        if (transition == 1)
            transition = 2;
        return;
    }
    float value = 0.0f;
    if (transition == 3)
    {
        value = nd4::FiniteOr(g1 * level, 0.0f);
    }
    else
    {
        if (transition == 1)
            transition = 2;
        value = x;
    }
    nd4::OutputBuffer* scratch = state.TakeScratchBuffer();
    if (scratch == nullptr)
        return;
    FillConstant(*scratch, value, frames);
    port->SetSource(scratch);
}

void AudioInputDesc::PostProcess() noexcept
{
    switch (transition)
    {
    case 1:
        if (pendingBuffer != nullptr)
        {
            port->SetSource(pendingBuffer);
            pendingBuffer = nullptr;
        }
        else
        {
            kx4::os::LogTextRealTime("Module::AudioInputDesc::PostProcess: impossible connection problem\n");
            port->ResetSource();
        }
        transition = 2;
        break;
    case 2:
        if (pendingBuffer != nullptr)
        {
            port->SetSource(pendingBuffer);
            pendingBuffer = nullptr;
        }
        break;
    case 3:
        // The fade-out is over: the wire is gone and the producer may be let go.
        port->ResetSource();
        SynthState::SetProducer(producer, nullptr);
        cvSource = nullptr;
        pendingBuffer = nullptr;
        transition = 0;
        break;
    default:
        break;
    }
}

} // namespace Voltarium
