#pragma once

namespace kx4::vst2::testing
{
// An X display number far above any that a server on a test machine takes.
inline constexpr const char* kDisplayNobodyServes = ":65000";
} // namespace kx4::vst2::testing
