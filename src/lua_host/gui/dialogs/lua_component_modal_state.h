#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "core/base_services.h"

namespace orx
{

/** The script function that hears how a modal window of `platformGUI.createModalWindow` ended.

    The function is kept in the Lua registry under this object's address and is called at most once, with the
    window's result, under the state's Lua lock (the window may end outside any script call). Message thread
    only. Forget() cuts the object off its state before the state goes: from then on it calls nothing. */
class LuaComponentModalState final : public juce::ModalComponentManager::Callback
{
public:
    /** Takes the function at `functionIndex` of `L`'s stack; the lock is the state's "GlobalLuaLock". */
    LuaComponentModalState(lua_State* L, int functionIndex);
    /** Clears the registry entry (unless forgotten). */
    ~LuaComponentModalState() override;

    LuaComponentModalState(const LuaComponentModalState&) = delete;
    LuaComponentModalState& operator=(const LuaComponentModalState&) = delete;

    /** The result handler: the first call runs the function with `result` in protected mode (an error is
        dropped); later calls do nothing. */
    void modalStateFinished(int result) override;

    bool HasFired() const noexcept { return fired_; }

    /** Clears the registry entry now and never touches the state again. */
    void Forget();

private:
    lua_State* luaState_;
    MutexHandle luaLock_;
    bool fired_ = false;
};

} // namespace orx
