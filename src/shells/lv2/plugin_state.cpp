// The plug-in's state: the engine's chunk, the patch as Llon text, under one key. A state the engine refuses
// leaves the running patch as it was, and the host's log says why.

#include "shells/lv2/plugin.h"

#include "shells/lv2/identity.h"

#include <limits>
#include <string>

namespace kx4::lv2
{

LV2_State_Status Plugin::Save(LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t)
{
    if (engine_ == nullptr || store == nullptr || urids_.patchState == 0)
        return LV2_STATE_ERR_UNKNOWN;
    void* chunk = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &chunk);
    if (size <= 0 || chunk == nullptr || size >= std::numeric_limits<std::int32_t>::max())
    {
        lv2_log_error(&logger_, "%s: the engine gave no state to save\n", ThisIdentity().name);
        return LV2_STATE_ERR_UNKNOWN;
    }
    // Stored as a string (the text and a terminating zero), so that hosts that write their sessions as text show
    // the patch as it is.
    std::string text(static_cast<const char*>(chunk), static_cast<std::size_t>(size));
    if (text.find('\0') != std::string::npos)
    {
        lv2_log_error(&logger_, "%s: the engine's state is not text; nothing saved\n", ThisIdentity().name);
        return LV2_STATE_ERR_UNKNOWN;
    }
    const LV2_State_Status stored = store(handle, urids_.patchState, text.c_str(), text.size() + 1, urids_.atomString,
                                          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    if (stored != LV2_STATE_SUCCESS)
        return stored;
    // One character per parameter port: 1 when the host holds it in units, 0 when it still holds the normalised
    // value an earlier state gave it.
    std::string units(applied_.size(), '1');
    for (std::size_t i = 0; i < units.size(); ++i)
        if (!portInUnits_[i].load(std::memory_order_relaxed))
            units[i] = '0';
    return store(handle, urids_.portUnitsState, units.c_str(), units.size() + 1, urids_.atomString,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Plugin::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, std::uint32_t)
{
    if (engine_ == nullptr || retrieve == nullptr || urids_.patchState == 0)
        return LV2_STATE_ERR_UNKNOWN;
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* data = retrieve(handle, urids_.patchState, &size, &type, &flags);
    const char* name = ThisIdentity().name;
    if (data == nullptr)
    {
        lv2_log_error(&logger_, "%s: the state holds no patch; the patch stays as it was\n", name);
        return LV2_STATE_ERR_NO_PROPERTY;
    }
    if (type != urids_.atomString && type != urids_.atomChunk)
    {
        lv2_log_error(&logger_, "%s: the state's patch is of an unknown type; the patch stays as it was\n", name);
        return LV2_STATE_ERR_BAD_TYPE;
    }
    // A string's terminating zero is not part of the text.
    const auto* text = static_cast<const char*>(data);
    if (type == urids_.atomString && size > 0 && text[size - 1] == '\0')
        --size;
    if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max()))
    {
        lv2_log_error(&logger_, "%s: the state's patch is empty; the patch stays as it was\n", name);
        return LV2_STATE_ERR_UNKNOWN;
    }
    // The engine answers the number of bytes it took, 0 when it refused the text; it then keeps its patch.
    if (Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(size), const_cast<char*>(text)) == 0)
    {
        lv2_log_error(&logger_, "%s: the state's patch cannot be read; the patch stays as it was\n", name);
        return LV2_STATE_ERR_UNKNOWN;
    }
    // The engine now holds the patch's values: run hands on only what the host changes after this. Ports saved
    // with normalised values are read so once; read in units they would move every parameter.
    for (std::size_t i = 0; i < applied_.size(); ++i)
    {
        settled_[i] = engine_->getParameter(engine_, static_cast<VstInt32>(i));
        applied_[i] = PortValueOf(static_cast<std::uint32_t>(i));
    }
    // A state without the ports' units was saved while every port carried its normalised value; a port beyond the
    // ones it lists carries units.
    std::size_t markSize = 0;
    std::uint32_t markType = 0;
    std::uint32_t markFlags = 0;
    const void* mark = retrieve(handle, urids_.portUnitsState, &markSize, &markType, &markFlags);
    const auto* marks = mark != nullptr && markType == urids_.atomString ? static_cast<const char*>(mark) : nullptr;
    for (std::size_t i = 0; i < applied_.size(); ++i)
        portInUnits_[i].store(mark != nullptr && (marks == nullptr || i >= markSize || marks[i] != '0'),
                              std::memory_order_relaxed);
    portsNormalised_ = true;
    return LV2_STATE_SUCCESS;
}

} // namespace kx4::lv2
