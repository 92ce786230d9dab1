/*
 * Gives Lua scripts a table of functions that act on the plug-in instance behind their Lua state.
 * A call first fetches the adapter from the state's registry, then either talks to the host
 * through it (display refresh, window size) or goes on to the instance's note extension. A missing
 * adapter is no error: the call answers false or does nothing. The resize path is the one that
 * changes state here, and it puts the editor's rectangle back when the host refuses.
 */
#include "product_common/vst2_adapter/host_library.h"

#include "lua_host/gui/editor/orx_gui_imp.h"
#include "product_common/kernel/plug_in_gui_kernel.h"
#include "product_common/vst2_adapter/gui_scale.h"
#include "product_common/vst2_adapter/nks/nks_note_functions.h"
#include "product_common/vst2_adapter/platform2_vst_plugin.h"
#include "product_common/vst2_adapter/platform2_vst_plugin_editor.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace
{

/** Hosts of this maker resize the editor but report failure; the request counts as done. */
constexpr const char* kResizesAnywayMaker = "PreSonus";

// lua_touserdata gives null when the entry is absent or no userdata, so callers test the result.
// The pop leaves the stack as it was, and the function's arguments keep their indices.
Platform2VSTPlugIn* AdapterOf(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "HostInstance");
    auto* adapter = static_cast<Platform2VSTPlugIn*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return adapter;
}

int UpdateDisplay(lua_State* L)
{
    if (Platform2VSTPlugIn* adapter = AdapterOf(L))
    {
        adapter->updateDisplay();
    }
    return 0;
}

int ResizeWindow(lua_State* L)
{
    const auto width = static_cast<int>(luaL_checknumber(L, 1));
    const auto height = static_cast<int>(luaL_checknumber(L, 2));
    Platform2VSTPlugIn* adapter = AdapterOf(L);
    if (adapter == nullptr)
    {
        lua_pushboolean(L, 0);
        return 1;
    }
    const float guiScale = orx::vst2_adapter::GetGUIScale();
    // Scripts give unscaled sizes. Adding 0.5 before the truncating cast rounds to the nearest
    // pixel: 335 at a scale of 1.25 is 418.75, plus 0.5 is 419.25, so 419.
    const auto w = static_cast<VstInt32>(static_cast<float>(width) * guiScale + 0.5f);
    const auto h = static_cast<VstInt32>(static_cast<float>(height) * guiScale + 0.5f);
    const bool quirk = adapter->GetHostVendor().find(kResizesAnywayMaker) != std::string::npos ||
                       adapter->GetHostProduct().find(kResizesAnywayMaker) != std::string::npos;
    auto* editor = dynamic_cast<Platform2VSTPlugInEditor*>(adapter->getEditor());
    if (editor == nullptr)
    {
        kx4::os::LogText("ResizeWindow called with no editor -> should not happen.\n");
    }
    const bool vst3 = adapter->GetWrapperType() == "VST3";
    char capability[] = "sizeWindow";
    // The quirk maker and the VST3 wrapper are not even asked. Returning here, before the
    // rectangle is touched, means there is nothing to restore.
    if (!quirk && !vst3 && adapter->canHostDo(capability) == 0)
    {
        // The editor keeps the host's window; the scripts lay it out anew inside it.
        kx4::os::LogText("Host does not support sizeWindow; the editor keeps its size.\n");
        lua_pushboolean(L, 0);
        return 1;
    }
    ERect saved{};
    if (editor != nullptr)
    {
        // The rectangle already holds the new size while the host handles the request; the copy
        // goes back if it fails.
        saved = editor->Rectangle();
        editor->Rectangle().right = static_cast<VstInt16>(w);
        editor->Rectangle().bottom = static_cast<VstInt16>(h);
    }
    const bool asked = adapter->sizeWindow(w, h);
    // The host's own answer decides only for hosts that are neither the quirk maker nor the VST3
    // wrapper.
    const bool resized = quirk || vst3 || asked;
    if (editor != nullptr)
    {
        if (resized)
        {
            OrxGUIImp::ResetPosition(editor->GetGUIKernel()->GetEditorWindowHost());
        }
        else
        {
            editor->Rectangle() = saved;
        }
    }
    lua_pushboolean(L, resized ? 1 : 0);
    return 1;
}

orx::nks::NksExtension* NksOf(lua_State* L)
{
    Platform2VSTPlugIn* adapter = AdapterOf(L);
    return adapter != nullptr ? &adapter->GetNks() : nullptr;
}

// Null both without an adapter and while the extension is not enabled, so the note functions need
// a single test.
const orx::nks::NksRecordSender* NksSenderOf(lua_State* L)
{
    const orx::nks::NksExtension* nks = NksOf(L);
    return nks != nullptr ? nks->EnabledSender() : nullptr;
}

int SupportsNks(lua_State* L)
{
    const orx::nks::NksExtension* nks = NksOf(L);
    lua_pushboolean(L, nks != nullptr && nks->IsEnabled() ? 1 : 0);
    return 1;
}

int SetNksNoteInfo(lua_State* L)
{
    return orx::nks::SetNksNoteInfo(L, NksSenderOf(L));
}

int SetNksNotePressed(lua_State* L)
{
    return orx::nks::SetNksNotePressed(L, NksSenderOf(L));
}

int RequestNksMainThreadCallback(lua_State* L)
{
    if (orx::nks::NksExtension* nks = NksOf(L))
    {
        nks->RequestMainThreadCallback();
    }
    return 0;
}

// The first two names share one function, as both come down to the same display refresh.
const luaL_Reg kHostLibrary[] = {
    {"updateProgramName", UpdateDisplay},
    {"updateParameters", UpdateDisplay},
    {"resizeWindow", ResizeWindow},
    {"supportsNKS", SupportsNks},
    {"setNKSNoteInfo", SetNksNoteInfo},
    {"setNKSNotePressed", SetNksNotePressed},
    {"requestNKSMainThreadCallback", RequestNksMainThreadCallback},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* GetHostLibrary()
{
    return kHostLibrary;
}
