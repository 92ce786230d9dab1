/*
 * Gives every engine slot a neutral default: success, zero or no action. Two of them do more, as
 * the automated count follows the parameter count and Process clears a stereo output. No state is
 * kept, so the defaults need no call order.
 */
#include "engine_interface/orx_dsp_interface.h"

#include <algorithm>

bool OrxDSPInterface::Initialize(float)
{
    return true;
}

void OrxDSPInterface::Terminate() {}

std::uint64_t OrxDSPInterface::GetNumParameters()
{
    return 0;
}

std::uint64_t OrxDSPInterface::GetNumAutomatedParameters()
{
    // The call is virtual, so an engine that overrides only GetNumParameters to return 34 also
    // reports 34 automated ones.
    return GetNumParameters();
}

float OrxDSPInterface::GetParameter(std::uint64_t)
{
    return 0.0f;
}

void OrxDSPInterface::SetParameter(std::uint64_t, float) {}

std::uint64_t OrxDSPInterface::GetNumOutputFloats()
{
    return 0;
}

float OrxDSPInterface::GetOutputFloat(std::uint64_t)
{
    return 0.0f;
}

void OrxDSPInterface::SamplingRateChanged(float) {}

bool OrxDSPInterface::HandlesSamplingRateChange()
{
    return false;
}

std::uint64_t OrxDSPInterface::GetLatency()
{
    return 0;
}

std::int64_t OrxDSPInterface::Process(MidiEventList*, void*, float**, float** outputs, std::uint64_t frames,
                                      std::uint64_t, std::uint64_t outputCount, ProcessTimeInfo*) noexcept
{
    // Channels past the count are treated as absent rather than read.
    if (outputs == nullptr || outputCount < 2 || outputs[0] == nullptr || outputs[1] == nullptr || frames == 0)
        return 0;
    // Overwrites whatever the buffers held; channels from the third on stay untouched.
    std::fill_n(outputs[0], frames, 0.0f);
    std::fill_n(outputs[1], frames, 0.0f);
    return 0;
}

int OrxDSPInterface::SpecialRequest(int, void*, void*)
{
    return 0;
}
