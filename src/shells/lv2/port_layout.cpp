/*
 * Maps a port index back to its role by testing the layout's boundaries in ascending order, so
 * each test relies on the earlier ones having failed.
 */
#include "shells/lv2/port_layout.h"

namespace kx4::lv2
{

std::optional<PortRole> PortLayout::RoleOf(std::uint32_t port) const noexcept
{
    using Kind = PortRole::Kind;
    if (port < FirstAudioOutput())
        return PortRole{Kind::audioInput, port};
    if (port < Events())
        return PortRole{Kind::audioOutput, port - FirstAudioOutput()};
    if (port == Events())
        return PortRole{Kind::events, 0};
    if (port == Latency())
        return PortRole{Kind::latency, 0};
    if (Enabled().has_value() && port == *Enabled())
        return PortRole{Kind::enabled, 0};
    // With two inputs, two outputs and bypass, parameters start at 7, so port 9 is parameter 2.
    if (port < Count())
        return PortRole{Kind::parameter, port - FirstParameter()};
    return std::nullopt;
}

} // namespace kx4::lv2
