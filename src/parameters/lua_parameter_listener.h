#pragma once

#include "core/base_services.h"
#include "platform/luaintf/LuaRef.h"
#include "engine_interface/orx_parameter_controller_interface.h"

#include <string>

struct lua_State;

/** A parameter listener that calls a function of the scripts' global table `callbacks`, by name, with the
    parameter's index counted from 1 and its plain value. It takes the instance's Lua lock when the state had one
    at its creation, so native code may read parameters from other threads. Errors in the function are
    discarded; a missing function is skipped. */
class LuaParameterListener final : public OrxParameterListener
{
public:
    LuaParameterListener(lua_State* L, std::string callbackName);

    void ParameterChanged(std::uint64_t index, float value) override;

    const std::string& GetCallbackName() const noexcept { return callbackName_; }

private:
    LuaIntf::LuaRef globals_; // on the state's main thread; empty once the state is closed
    orx::MutexHandle lock_;
    std::string callbackName_;
};
