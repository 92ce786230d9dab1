// The plug-in's stored state: the engine's chunk, with "--bypass" after it while bypassed. Loading also takes VST2
// banks and the state of a wrapped VST2 plug-in.

#include "shells/vst3/generic_vst3_plugin.h"

#include "platform/os/os_log.h"
#include "shells/vst3/stored_state.h"

#include "pluginterfaces/base/ibstream.h"

#include <limits>
#include <vector>

namespace Steinberg::Vst
{

// Writes the engine's bank chunk straight from the engine's own memory, then the marker if the
// bypass parameter is above 0.5. The size must fit an int32 because the stream counts in that
// type, and a short write counts as a failure.
tresult PLUGIN_API GenericVst3Plugin::getState(IBStream* state)
{
    if (state == nullptr || engine_ == nullptr)
        return kResultFalse;
    deliverQueuedEdits();
    void* chunk = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 0, 0, &chunk);
    if (size <= 0 || size > std::numeric_limits<int32>::max() || chunk == nullptr)
        return kResultFalse;
    int32 written = 0;
    if (state->write(chunk, static_cast<int32>(size), &written) != kResultOk || written != size)
        return kResultFalse;
    if (bypassId_ >= 0 && getParamNormalized(static_cast<ParamID>(bypassId_)) > 0.5)
    {
        const auto& marker = kx4::vst3::kBypassMarker;
        if (state->write(const_cast<char*>(marker.data()), static_cast<int32>(marker.size()), &written) != kResultOk ||
            written != static_cast<int32>(marker.size()))
            return kResultFalse;
    }
    return kResultOk;
}

// Reads the whole stream into memory and passes on only the part that ReadStoredState reports as
// the chunk. A state without the marker switches bypass off. The result speaks for the chunk
// alone: a refused one gives kResultFalse although bypass has already been set.
tresult PLUGIN_API GenericVst3Plugin::setState(IBStream* state)
{
    if (engine_ == nullptr || state == nullptr)
        return kResultFalse;
    deliverQueuedEdits();
    int64 size = 0;
    if (state->seek(0, IBStream::kIBSeekEnd, &size) != kResultOk || size <= 0 ||
        size > std::numeric_limits<int32>::max())
        return kResultFalse;
    if (state->seek(0, IBStream::kIBSeekSet, nullptr) != kResultOk)
        return kResultFalse;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    int32 read = 0;
    if (state->read(data.data(), static_cast<int32>(size), &read) != kResultOk || read != size)
        return kResultFalse;

    const kx4::vst3::StateReading reading = kx4::vst3::ReadStoredState(data.data(), data.size());
    // The marker is applied even when the rest is refused.
    if (bypassId_ >= 0)
        setParamNormalized(static_cast<ParamID>(bypassId_), reading.bypass ? 1.0 : 0.0);
    if (!reading.chunk.accepted)
    {
        if (reading.chunk.message != nullptr)
            kx4::os::LogTextToOutput("%s", reading.chunk.message);
        return kResultFalse;
    }
    return handStateToEngine(data.data() + reading.chunk.offset, reading.chunk.length);
}

// Hands over a pointer into the caller's buffer, not a copy, so the bank must last until this
// returns. Unlike setState, it does not set the bypass parameter.
tresult GenericVst3Plugin::loadFxBank(const std::uint8_t* bank, std::size_t size)
{
    const kx4::vst3::StoredChunk chunk = kx4::vst3::FindBankChunk(bank, size);
    if (!chunk.accepted)
    {
        if (chunk.message != nullptr)
            kx4::os::LogTextToOutput("%s", chunk.message);
        return kResultFalse;
    }
    return handStateToEngine(bank + chunk.offset, chunk.length);
}

// Both loading paths end here. Index 0 marks the chunk as a whole bank, matching the one getState
// asks for, and an empty chunk goes over as a null pointer with size 0.
tresult GenericVst3Plugin::handStateToEngine(const std::uint8_t* data, std::size_t size)
{
    if (engine_ == nullptr || size > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max()))
        return kResultFalse;
    // The engine answers the number of bytes it took, 0 when it refused the chunk.
    const VstIntPtr taken = dispatch(effSetChunk, 0, static_cast<VstIntPtr>(size),
                                     const_cast<std::uint8_t*>(size > 0 ? data : nullptr));
    return taken != 0 ? kResultOk : kResultFalse;
}

} // namespace Steinberg::Vst
