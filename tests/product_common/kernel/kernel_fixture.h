#pragma once

// A product kernel over the real engine, set up from the build tree's product folder the way the host adapter sets
// it up, with a parameter storage standing in for the host's.

#include <memory>
#include <string>

#include <lua.hpp>

#include "product_common/kernel/voltarium_plug_in_kernel.h"
#include "parameters/multi_parameter_storage_private.h"

namespace kernel_test
{

inline const std::string kProductFolder = VOLTARIUM_TEST_PRODUCT_FOLDER;
inline const std::string kSupportScript = kProductFolder + "/support.lua";

struct KernelRelease
{
    void operator()(orx::PlugInKernel* kernel) const { ReleasePlugInKernel(kernel); }
};
using KernelPtr = std::unique_ptr<orx::PlugInKernel, KernelRelease>;

/** The stand-in host library: host.instance() answers the "HostInstance" registry entry. */
inline int HostInstance(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "HostInstance");
    return 1;
}
inline const luaL_Reg kHostLibrary[] = {{"instance", HostInstance}, {nullptr, nullptr}};

/** One instance: created, initialised and its parameters set up, as the adapter does at construction. */
struct Instance
{
    MultiParameterStoragePrivate hostStorage;
    KernelPtr kernel{CreatePlugInKernel()};
    int hostMarker = 0;

    explicit Instance(const orx::HostText& hostInitText = orx::HostText().Set("plugInFormat", "VST2"))
    {
        kernel->SetSupportScriptPath(kSupportScript);
        kernel->Initialize(kHostLibrary, &hostMarker, hostInitText, &hostStorage);
        kernel->SetUpParameters();
    }
};

/** The result of a Lua expression in the kernel's state, as text ("nil" for nil, booleans as true/false). */
inline std::string Evaluate(orx::PlugInKernel& kernel, const std::string& expression)
{
    lua_State* L = kernel.GetLuaState();
    orx::ScopedMutexLock lock(kernel.GetLuaLock());
    const int top = lua_gettop(L);
    std::string result = "<error>";
    if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0)
        result = lua_tostring(L, -1);
    lua_settop(L, top);
    return result;
}

} // namespace kernel_test
