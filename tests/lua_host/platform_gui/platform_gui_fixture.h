#pragma once

#include "core/base_services.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace voltarium::testing
{

/** An instance's Lua state with its lock and, once made, its off-screen editor component, which fills the
    `platformGUI` table. */
class PlatformGUIFixture : public ::testing::Test
{
protected:
    PlatformGUIFixture()
    {
        lock = orx::MutexNew();
        L = NewTaggedLuaState(nullptr, lock);
        OpenLuaLibraries(L);
    }

    ~PlatformGUIFixture() override
    {
        components.clear();
        CloseLuaState(L);
        orx::MutexDelete(lock);
    }

    orx::LuaComponent& MakeComponent(int width = 300, int height = 200)
    {
        components.push_back(
            std::make_unique<orx::LuaComponent>(nullptr, nullptr, nullptr, width, height, 1.0f, L, false, lock));
        return *components.back();
    }

    /** Runs the chunk; "" on success, else the error message. */
    std::string Run(const std::string& code)
    {
        std::string error;
        if (luaL_dostring(L, code.c_str()) != 0)
        {
            error = lua_tostring(L, -1);
        }
        lua_settop(L, 0);
        return error;
    }

    /** The results of a chunk, each through tostring, joined by spaces; or "error: " and the message without the
        chunk position Lua puts in front. */
    std::string Eval(const std::string& code)
    {
        const std::string chunk = "return (function(...) local t = {} for i = 1, select('#', ...) do "
                                  "t[i] = tostring((select(i, ...))) end return table.concat(t, ' ') end)(" +
                                  code + ")";
        std::string result;
        if (luaL_dostring(L, chunk.c_str()) != 0)
        {
            std::string message = lua_tostring(L, -1);
            const std::string chunkPosition = "]:1: ";
            const size_t end = message.find(chunkPosition);
            if (message.rfind("[string ", 0) == 0 && end != std::string::npos)
            {
                message.erase(0, end + chunkPosition.size());
            }
            result = "error: " + message;
        }
        else
        {
            result = lua_tostring(L, -1);
        }
        lua_settop(L, 0);
        return result;
    }

    void SetGlobalPointer(const char* name, void* address)
    {
        lua_pushlightuserdata(L, address);
        lua_setglobal(L, name);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    orx::MutexHandle lock = nullptr;
    lua_State* L = nullptr;
    std::vector<std::unique_ptr<orx::LuaComponent>> components;
};

} // namespace voltarium::testing
