#pragma once

// The plug-in's stored state and the foreign formats it accepts, as pure functions over bytes: the engine's chunk
// with an optional "--bypass" marker at the end, a VST2 bank ('CcnK' with 'FBCh' or 'FxBk'), and a VST2 bank inside
// the state of a wrapped VST2 plug-in ('VstW'). All numbers in the foreign formats are big-endian. Every length is
// checked against the data, in 64-bit arithmetic that cannot wrap.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx4::vst3
{

/** The marker written after the engine's chunk while the plug-in is bypassed. */
inline constexpr std::string_view kBypassMarker = "--bypass";

/** Where the engine's chunk lies in a stored state, or why the state is refused. */
struct StoredChunk
{
    bool accepted = false;
    std::size_t offset = 0;
    std::size_t length = 0;
    /** A line for the standard output when the state is refused for its format; null otherwise. */
    const char* message = nullptr;
};

/** The engine's chunk inside a VST2 bank that starts at data[0]. */
StoredChunk FindBankChunk(const std::uint8_t* data, std::size_t size) noexcept;

/** Reading a whole state: whether it ends with the bypass marker (which is then not part of the rest), and where the
    engine's chunk lies in what is left. A state in none of the foreign formats is the engine's own chunk. */
struct StateReading
{
    bool bypass = false;
    StoredChunk chunk;
};
StateReading ReadStoredState(const std::uint8_t* data, std::size_t size) noexcept;

} // namespace kx4::vst3
