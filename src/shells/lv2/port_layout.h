#pragma once

// The ports of a plug-in, in index order: the engine's audio inputs and outputs (one port per channel), the event
// input (MIDI and the host's transport), the latency output, the effect's enable switch, then one control input
// per host parameter. The Turtle generator and the plug-in compute the same layout from what the engine reports,
// so the indexes the host uses are the ones the plug-in reads.

#include <cstdint>
#include <optional>

namespace kx4::lv2
{

struct PortCounts
{
    std::uint32_t audioInputs = 0;
    std::uint32_t audioOutputs = 0;
    std::uint32_t parameters = 0;
    bool bypass = false; // the engine bypasses itself on request: the host gets an lv2:enabled port
};

/** What a port index stands for. */
struct PortRole
{
    enum class Kind
    {
        audioInput,
        audioOutput,
        events,
        latency,
        enabled,
        parameter,
    };
    Kind kind;
    std::uint32_t index; // the channel or parameter; 0 for the single ports
};

class PortLayout
{
public:
    explicit PortLayout(const PortCounts& counts) noexcept : counts_(counts) {}

    std::uint32_t FirstAudioInput() const noexcept { return 0; }
    std::uint32_t FirstAudioOutput() const noexcept { return counts_.audioInputs; }
    std::uint32_t Events() const noexcept { return counts_.audioInputs + counts_.audioOutputs; }
    std::uint32_t Latency() const noexcept { return Events() + 1; }
    /** The enable switch's index; none without bypass. */
    std::optional<std::uint32_t> Enabled() const noexcept
    {
        return counts_.bypass ? std::optional<std::uint32_t>(Latency() + 1) : std::nullopt;
    }
    std::uint32_t FirstParameter() const noexcept { return Latency() + 1 + (counts_.bypass ? 1u : 0u); }
    std::uint32_t Count() const noexcept { return FirstParameter() + counts_.parameters; }
    const PortCounts& Counts() const noexcept { return counts_; }

    /** The role of port `port`; none beyond the last port. */
    std::optional<PortRole> RoleOf(std::uint32_t port) const noexcept;

private:
    PortCounts counts_;
};

} // namespace kx4::lv2
