/*
 * Gives a test its own Lua state and lock, with off-screen components on top of them. Scripts put
 * their handlers in the global callbacks and their notes in calls; the test then drives a
 * component from C++ and reads the notes back as text. Components made here share the fixture's
 * state and lock, so they must be gone before the base destructor closes both.
 */
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"

namespace kx4::testing
{

/** An instance's shared Lua state with its lock, as the editor finds it, and off-screen components on it. */
class LuaComponentFixture : public ::testing::Test
{
protected:
    LuaComponentFixture()
    {
        lock = orx::MutexNew();
        L = NewTaggedLuaState(nullptr, lock);
        OpenLuaLibraries(L);
        Run("callbacks = {} calls = {}");
    }

    ~LuaComponentFixture() override
    {
        CloseLuaState(L);
        orx::MutexDelete(lock);
    }

    void Run(const std::string& code)
    {
        // A failing chunk ends Run only; the test that called it goes on.
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }

    /** The value of a Lua expression, through tostring. */
    std::string Eval(const std::string& expression)
    {
        const std::string code = "return tostring(" + expression + ")";
        if (luaL_dostring(L, code.c_str()) != 0)
            return std::string("error: ") + lua_tostring(L, -1);
        // Copied before the stack is cleared, because Lua may collect the string once nothing
        // refers to it.
        std::string value = lua_tostring(L, -1);
        lua_settop(L, 0);
        return value;
    }

    std::unique_ptr<orx::LuaComponent> Make(int width = 300, int height = 200, float scale = 1.0f,
                                            const char* startChunk = nullptr, bool raw = false)
    {
        return std::make_unique<orx::LuaComponent>(nullptr, nullptr, startChunk, width, height, scale, L, raw, lock);
    }

    /** The light userdata stored under a registry key, or "nil"/"other". */
    std::string RegistryEntry(const char* key, const orx::LuaComponent* component)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, key);
        // Null is tested before the component's address, so a caller passing nullptr gets "null"
        // and not "component".
        std::string entry = "other";
        if (lua_isnil(L, -1))
            entry = "nil";
        else if (lua_islightuserdata(L, -1) && lua_touserdata(L, -1) == nullptr)
            entry = "null";
        else if (lua_islightuserdata(L, -1) && lua_touserdata(L, -1) == component)
            entry = "component";
        lua_pop(L, 1);
        return entry;
    }

    // A base-class member, so JUCE outlives the components a derived fixture holds.
    juce::ScopedJuceInitialiser_GUI gui;
    orx::MutexHandle lock = nullptr;
    lua_State* L = nullptr;
};

} // namespace kx4::testing
