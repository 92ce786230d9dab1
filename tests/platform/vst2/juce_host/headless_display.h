#pragma once

namespace voltarium::vst2::testing
{
// An X display number far above any that a server on a test machine takes.
inline constexpr const char* kDisplayNobodyServes = ":65000";
} // namespace voltarium::vst2::testing
