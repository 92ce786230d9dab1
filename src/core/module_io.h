#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/shared_value.h"
#include "duredod4/blocks/finite_fallback.h"
#include "duredod4/duredod4.h"

namespace Voltarium
{

class Module;
class SynthState;

/** What kind of panel control drives a CV input. The panels interpret the value; other values may be stored. */
enum ControlKind : std::uint32_t
{
    kControlNone = 0,          ///< CV input without a declared control
    kControlKnob = 4,          ///< linear knob over minimum..maximum
    kControlSquareLawKnob = 5, ///< knob whose position x gives minimum + (maximum - minimum) * x * x
    kControlPanKnob = 7,       ///< bipolar knob over minimum..maximum
    kControlButton = 8,
    kControlSelector = 9 ///< stepped control over valueList
};

/** Where a wired input or slot takes its signal from (the producer's output kind). */
enum SourceKind : std::int32_t
{
    kSourceNone = 0,
    kSourceAudioOutput = 1,
    kSourceCVOutput = 3
};

/* The descriptions below hold pointers to their own fields (the unconnected state), so they are neither copied
   nor moved: a module builds each one in place inside its table, whose elements never move.

   The user's values in them (a CV input's value, a slot's amount, an audio input's attenuator) are written by
   the editing thread and host automation while the audio thread gathers: every access goes through LoadShared
   and StoreShared. */

/** One modulation input of a CV input: a cable scaled by an amount that the user sets. */
struct ModulationSlot
{
    ModulationSlot() = default;
    ModulationSlot(const ModulationSlot&) = delete;
    ModulationSlot& operator=(const ModulationSlot&) = delete;

    /** A slot without a cable adds nothing, so the gathering skips it and its amount's slew stands still. When a
        cable arrives this catches the slew up over the blocks missed since (`blockCounter` is the graph's), so that
        the amount is where gathering it every block would have put it. `inputGathered` tells whether the CV input
        has been gathered yet. Defined with block processing. */
    void CatchUp(std::uint64_t blockCounter, bool inputGathered) noexcept;

    Module* producer = nullptr;     ///< module feeding the slot, null without a cable
    std::int32_t sourceKind = kSourceNone;
    float amount = 1.0f;           ///< modulation depth; saved with the module
    float* amountSource = &amount; ///< amount read by the per-block gathering
    float unconnected = 0.0f;      ///< what the slot reads without a cable
    bool restart = true;           ///< the next gathering takes the amount without slewing
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    float* source = &unconnected; ///< modulating value; the producer's output while a cable feeds the slot
    std::uint64_t lastGathered = 0; ///< block counter of the last block gathered before the cable went
};

/** One CV input: the value of its panel control plus up to four modulation inputs.

    Once per block the engine gathers output = slewed base value + sum of slewed amount * 0.2 * slot source,
    and the nd4 port reads output. */
struct VarInputDesc
{
    VarInputDesc() = default;
    VarInputDesc(const VarInputDesc&) = delete;
    VarInputDesc& operator=(const VarInputDesc&) = delete;

    /** Changes the control kind after a declaration (for example a linear knob turned square-law). Unchecked. */
    void SetControlKind(std::uint32_t kind) noexcept { controlKind = kind; }

    /** True once a declaration gave the control a range. */
    bool HasRange() const noexcept
    {
        return minimum != std::numeric_limits<float>::lowest() || maximum != std::numeric_limits<float>::max();
    }

    /** Computes output for the coming block; defined with block processing. */
    void Gather() noexcept;

    /** Gather for the usual block, in line: no modulation cable and a base value that is settled (or not slewed),
        finite and not -0. False, having changed nothing, when Gather is needed. */
    bool TryGatherPlain() noexcept
    {
        if (wiredSlots != 0 || restart)
            return false;
        const float wanted = LoadShared(*valueSource);
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(wanted);
        if (bits == 0x80000000u) // -0: unwired amounts decide its sign
            return false;
        if (smooth)
        {
            // target is always finite, so equal bits also mean a finite value
            if (bits != std::bit_cast<std::uint32_t>(target) || bits != std::bit_cast<std::uint32_t>(current))
                return false;
        }
        else
        {
            if (!std::isfinite(wanted))
                return false;
            current = wanted;
            target = wanted;
        }
        output = wanted;
        return true;
    }

    std::uint32_t controlKind = kControlNone;
    float minimum = std::numeric_limits<float>::lowest();
    float maximum = std::numeric_limits<float>::max();
    std::vector<float> valueList; ///< the steps of a selector
    bool hasDefault = false;
    float defaultValue = 0.0f; ///< reset value of the panel control
    std::array<ModulationSlot, 4> slots;
    std::uint64_t slotCount = 4; ///< slots the gathering walks
    std::uint32_t wiredSlots = 0; ///< bit i set while a cable feeds slots[i]: the only slots gathered
    nd4::InputVar* port = nullptr;
    Module* producer = nullptr; ///< module whose output feeds the input itself
    std::int32_t sourceKind = kSourceNone;
    float value = 0.0f;          ///< own value: what the knob shows and what is saved
    float* valueSource = &value; ///< base value; the producer's output while a cable feeds the input
    float output = 0.0f;         ///< gathered value, read by the nd4 port
    bool smooth = false;         ///< the base value is slewed (knobs)
    bool restart = true;         ///< the next gathering jumps to the target
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::string displayName = "N/A";
};

/** One audio input with its attenuator and the state of a cable being added or removed while audio runs. */
struct AudioInputDesc
{
    AudioInputDesc() = default;
    AudioInputDesc(const AudioInputDesc&) = delete;
    AudioInputDesc& operator=(const AudioInputDesc&) = delete;

    /** Feeds the port for the coming block; defined with block processing. */
    void Gather(SynthState& state) noexcept;

    /** Completes a fade after the module ran; defined with block processing. */
    void PostProcess() noexcept;

    /** The usual block of a wired audio input: unity gain, settled, no cable on its way in or out and only finite
        samples, so that the port reads the producer's buffer as it is and Gather would change nothing. */
    bool IsSettledDirectRead(std::size_t frames) const noexcept
    {
        constexpr std::uint32_t kUnityBits = 0x3f800000u; // 1.0f
        return (transition == 0 || transition == 2) && pendingBuffer == nullptr && producer != nullptr && sourceKind == kSourceAudioOutput && !restart &&
               std::bit_cast<std::uint32_t>(current) == kUnityBits &&
               std::bit_cast<std::uint32_t>(target) == kUnityBits &&
               LoadShared(*attenuatorSource) == kUnityAttenuator &&
               (port->IsSilent(frames) || nd4::AllFinite(port->Samples(), frames));
    }

    static constexpr float kUnityAttenuator = 5.0f; ///< 5 x 0.2 is exactly 1.0f

    /** Whether PostProcess has anything to do: only around a cable being added or removed. */
    bool NeedsPostProcess() const noexcept { return transition == 1 || transition == 3 || pendingBuffer != nullptr; }

    // What every block reads comes first, in one cache line: the wire, the gain and its slew.
    Module* producer = nullptr;
    float* attenuatorSource = &attenuator;
    nd4::OutputBuffer* pendingBuffer = nullptr;
    float attenuator = 5.0f; ///< user level; the gain is attenuator * 0.2, so 5 is unity. Saved with the module
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::int32_t sourceKind = kSourceNone;
    std::int32_t transition = 0;
    bool restart = true;
    float defaultLevel = 0.0f; ///< sample 0 of the port's default source at declaration

    nd4::InputBuffer* port = nullptr;
    nd4::OutputVar* cvSource = nullptr; ///< CV output feeding the input
    float heldValue = 0.0f;
    std::string displayName = "N/A";
};

struct MidiInputDesc
{
    nd4::InputMidi* port = nullptr;
    Module* producer = nullptr;
    std::string displayName = "N/A";
};

struct CVOutputDesc
{
    nd4::OutputVar* port = nullptr;
    std::string displayName = "N/A";
};

struct LedDesc
{
    nd4::OutputLed* port = nullptr;
    std::string displayName = "N/A";
};

struct AudioOutputDesc
{
    nd4::OutputBuffer* port = nullptr;
    std::string displayName = "N/A";
};

struct MidiOutputDesc
{
    nd4::OutputMidi* port = nullptr;
    std::string displayName = "N/A";
};

} // namespace Voltarium
