#pragma once

// The library's few error-stream lines. Each is one line, and the caller carries on. Lines come from processing
// too, so they go out as the audio thread's lines do (kx4::os::LogTextRealTime): queued, never written,
// while an engine processes.

namespace nd4
{

// Source names quoted by the consistency checks. They name where the check lives in the library's own history,
// not this file, and stay fixed so that logs compare across builds.
inline constexpr const char* kRegistryAssertSource = "../duredod4/duredod4";
inline constexpr const char* kMidiAssertSource = "../../../src/duredod4/duredod4";

inline constexpr int kPortAssertLine = 36;
inline constexpr int kArrayAssertLine = 68;
inline constexpr int kMatrixAssertLine = 98;
inline constexpr int kMidiOutputAssertLine = 1597;

// Reports "Assert failed <source>:<line>\n".
void ReportAssertFailed(const char* source, int line) noexcept;

// Reports the fixed text as it is.
void ReportLine(const char* text) noexcept;

inline constexpr const char* kMidiOverflowMessage =
    "Failed to append MIDI event, you might want to increase kMaxMidi\n";
inline constexpr const char* kVarSourceOnPlainInputMessage =
    "Calling InputBuffer::SetVarSource is only allowed on a HybridInputBuffer\n";

} // namespace nd4
