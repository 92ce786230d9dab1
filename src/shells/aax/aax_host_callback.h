#pragma once

// The VST2 host callback that the AAX shell gives every engine it creates. The instance is the calling engine's
// resvd1 field; requests made while the engine is still being constructed (field not yet set) are answered
// without one.

#include "platform/vst2/vst2_abi.h"

namespace kx4::aax_shell
{

/** Product string the shell answers, so the engine knows which host it runs in. */
inline constexpr const char* kAaxHostProductString = "ORX AAX2 Host";

VstIntPtr aaxHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

} // namespace kx4::aax_shell
