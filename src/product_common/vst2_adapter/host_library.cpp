#include "product_common/vst2_adapter/host_library.h"

#include "product_common/vst2_adapter/platform2_vst_plugin.h"

#include <cstdio>

namespace
{

/** Hosts of this maker resize the editor but report failure; the request counts as done. */
constexpr const char* kResizesAnywayMaker = "PreSonus";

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
    const bool quirk = adapter->GetHostVendor().find(kResizesAnywayMaker) != std::string::npos ||
                       adapter->GetHostProduct().find(kResizesAnywayMaker) != std::string::npos;
    if (adapter->getEditor() == nullptr)
    {
        std::fputs("ResizeWindow called with no editor -> should not happen.\n", stderr);
    }
    const bool vst3 = adapter->GetWrapperType() == "VST3";
    char capability[] = "sizeWindow";
    if (adapter->canHostDo(capability) == 0)
    {
        std::fputs("Host does not support sizeWindow, trying anyway.\n", stderr);
    }
    const bool resized = adapter->sizeWindow(static_cast<VstInt32>(width + 0.5), static_cast<VstInt32>(height + 0.5));
    lua_pushboolean(L, quirk || vst3 || resized ? 1 : 0);
    return 1;
}

int SupportsNks(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}

int IgnoreNks(lua_State*)
{
    return 0;
}

const luaL_Reg kHostLibrary[] = {
    {"updateProgramName", UpdateDisplay},
    {"updateParameters", UpdateDisplay},
    {"resizeWindow", ResizeWindow},
    {"supportsNKS", SupportsNks},
    {"setNKSNoteInfo", IgnoreNks},
    {"setNKSNotePressed", IgnoreNks},
    {"requestNKSMainThreadCallback", IgnoreNks},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* GetHostLibrary()
{
    return kHostLibrary;
}
