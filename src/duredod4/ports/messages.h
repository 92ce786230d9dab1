#pragma once

#include <cstring>

// Keys of the named requests (ModuleBase::Message) that the engine sends.

namespace nd4
{

// value: host input channel count; pointer: float** with that many channel pointers for the current block.
inline constexpr const char* kSetInputBuffersKey = "io.setInputBuffers";
// value: host output channel count; pointer: float** with that many channel pointers.
inline constexpr const char* kSetOutputBuffersKey = "io.setOutputBuffers";

// Exact, case-sensitive key comparison; a null key matches nothing. The engine's per-block requests pass the
// constants above themselves, which the pointer test answers without reading the text.
inline bool IsMessageKey(const char* key, const char* expected) noexcept
{
    return key != nullptr && (key == expected || std::strcmp(key, expected) == 0);
}

} // namespace nd4
