#pragma once

#include "platform/vst2/vst2_types.h"

namespace orx::vst
{

/** The standalone program's side of the engine's host callback. The callback hands every request of an engine
    whose `resvd1` holds a listener to that listener first: a non-zero answer is final, zero lets the callback's own
    answers apply. */
class AudioMasterListener
{
public:
    virtual VstIntPtr audioMasterRequest(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                         float opt) = 0;

protected:
    ~AudioMasterListener() = default;
};

} // namespace orx::vst
