#pragma once

#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/gui/component/lua_component.h"

// How the component enters its scripts: its own sources and the text fields it shows.

namespace orx::lua_component_detail
{

/** Pushes `callbacks.<name>` and answers true when it is a function; otherwise leaves the stack as it was. */
bool PushCallback(lua_State* L, const char* name);

/** Writes the error message at the top of the stack to the standard output, with a line end. */
void PrintError(lua_State* L);

/** The error message at the top of the stack as text. */
const char* ErrorText(lua_State* L);

/** Sets the registry's "LuaCurrentComponent" (null: a null light userdata). */
void SetCurrentComponent(lua_State* L, LuaComponent* component);

/** The registry's "LuaCurrentComponent" as it was, to put it back unchanged (nil stays nil). */
struct SavedCurrentComponent
{
    bool isSet = false;
    void* component = nullptr;

    static SavedCurrentComponent Read(lua_State* L);
    void Restore(lua_State* L) const;
};

} // namespace orx::lua_component_detail

namespace orx
{

/** One entry of the component into its scripts: holds the Lua lock, makes the component the state's current one
    (unless told not to) and counts the component as inside a script call, so that nothing frees the state while
    a script's nested loop runs. */
class LuaComponent::ScriptCall
{
public:
    enum class Current
    {
        set,
        leave
    };
    enum class Lock
    {
        hold,
        perCall
    };

    explicit ScriptCall(LuaComponent& component, Current current = Current::set, Lock lock = Lock::hold);
    ~ScriptCall();

    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

private:
    LuaComponent& component_;
    lua_State* const L_;
    const bool setCurrent_;
    const bool holdLock_;
    lua_component_detail::SavedCurrentComponent saved_;
};

} // namespace orx
