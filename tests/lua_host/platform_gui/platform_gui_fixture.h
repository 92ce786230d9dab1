#pragma once

#include "core/base_services.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"
#include "support/lua_chunks.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace kx4::testing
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
    std::string Run(const std::string& code) { return kx4::testing::RunLuaChunk(L, code); }

    /** The results of an expression list, each through tostring, joined by spaces; "error: " and the message (its
        chunk position cut off) when it raises. */
    std::string Eval(const std::string& code) { return kx4::testing::EvalLuaChunk(L, code); }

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

} // namespace kx4::testing
