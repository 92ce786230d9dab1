#pragma once

// A VST2 plug-in instance without audio, talking to a recording host: what the parameter storage sends to the host
// through the VST2 layer arrives in the host's request list.

#include "platform/vst2/audio_effect_x.h"
#include "platform/vst2/harness/vst2_plugin_harness.h"

#include <string>
#include <vector>

namespace parameters_test
{

using kx4::vst2::testing::HostRequest;
using kx4::vst2::testing::Vst2HostState;

inline VstIntPtr RecordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* host = effect != nullptr ? static_cast<Vst2HostState*>(effect->user) : nullptr;
    return host != nullptr ? host->answer(opcode, index, value, ptr, opt) : 0;
}

class FakeAdapter final : public AudioEffectX
{
public:
    /** With a host when host is not null. */
    explicit FakeAdapter(Vst2HostState* host) : AudioEffectX(host != nullptr ? &RecordingHost : nullptr, 1, 0)
    {
        cEffect.user = host;
    }

    void processReplacing(float**, float**, VstInt32) noexcept override {}
};

/** The requests of the given opcodes, in the order they arrived, as "opcode index value" texts. */
inline std::vector<std::string> Requests(const Vst2HostState& host, std::initializer_list<VstInt32> opcodes)
{
    std::vector<std::string> texts;
    for (const HostRequest& request : host.requests)
    {
        for (const VstInt32 opcode : opcodes)
        {
            if (request.opcode != opcode)
            {
                continue;
            }
            const char* name = opcode == audioMasterAutomate        ? "automate"
                               : opcode == audioMasterBeginEdit     ? "begin"
                               : opcode == audioMasterEndEdit       ? "end"
                               : opcode == audioMasterUpdateDisplay ? "update display"
                                                                    : "other";
            std::string text = std::string(name) + " " + std::to_string(request.index);
            if (opcode == audioMasterAutomate)
            {
                text += " " + std::to_string(request.opt).substr(0, 5);
            }
            texts.push_back(text);
        }
    }
    return texts;
}

} // namespace parameters_test
