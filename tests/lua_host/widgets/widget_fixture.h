#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <gtest/gtest.h>

#include "core/base_services.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/values/lua_font_value.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"
#include "lua_widgets/lua_platform_gui_extensions.h"
#include "support/x_errors.h"

namespace orx::ui::testing
{

/** An instance's Lua state and lock with an off-screen editor component on it, which registers the widgets the way the
    editor does. `f` is a font value. */
class WidgetFixture : public ::testing::Test
{
protected:
    WidgetFixture()
    {
        kx4::testing::IgnoreXErrors();
        InstallLuaWidgets();
        OpenState();
    }

    ~WidgetFixture() override { CloseState(); }

    void CloseState()
    {
        editor.reset();
        CloseLuaState(L);
        MutexDelete(lock);
    }

    /** A fresh state and lock, as a new plug-in instance has. */
    void OpenState()
    {
        lock = MutexNew();
        L = NewTaggedLuaState(nullptr, lock);
        OpenLuaLibraries(L);
        luaL_dostring(L, "callbacks = {}");
    }

    void MakeEditor(float scale = 1.0f)
    {
        editor = std::make_unique<LuaComponent>(nullptr, nullptr, nullptr, 300, 200, scale, L, false, lock);
        PushFontValue(L, juce::Font(juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::plain));
        lua_setglobal(L, "f");
    }

    /** Runs the chunk; answers its error text, or "" when it ran. Results stay on the stack. */
    std::string Run(const std::string& code)
    {
        lua_settop(L, 0);
        if (luaL_dostring(L, code.c_str()) == 0)
            return {};
        std::string error = lua_tostring(L, -1);
        lua_settop(L, 0);
        return error;
    }

    /** The value of a Lua expression, through tostring (or "error: ..."). */
    std::string Eval(const std::string& expression)
    {
        const std::string error = Run("return tostring(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        std::string value = lua_tostring(L, -1);
        lua_settop(L, 0);
        return value;
    }

    /** Lets the message loop run for a while (popup windows and menus live on it). */
    static void Pump(int milliseconds = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    juce::ScopedJuceInitialiser_GUI gui;
    MutexHandle lock = nullptr;
    lua_State* L = nullptr;
    std::unique_ptr<LuaComponent> editor;
};

} // namespace orx::ui::testing
