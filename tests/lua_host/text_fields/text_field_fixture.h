#pragma once

// A Lua component in a window of its own on the display, with the instance's state and lock, and key presses sent
// through the window's peer as the keyboard sends them.

#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/values/lua_font_value.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"
#include "support/x_errors.h"

namespace kx4::testing
{

class TextFieldFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IgnoreXErrors();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        lock = orx::MutexNew();
        L = NewTaggedLuaState(nullptr, lock);
        OpenLuaLibraries(L);
        component = std::make_unique<orx::LuaComponent>(nullptr, nullptr, nullptr, 320, 200, 1.0f, L, false, lock);
        component->setTopLeftPosition(60, 60);
        component->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        component->setVisible(true);
        // The framework gives a component the keyboard only when it handles the window's focus event, and then it
        // takes the focus from whichever child a test gave it meanwhile. That event may wait in Xlib's queue after
        // the server already names the window focused; a keyboard's key never overtakes it, so no test starts
        // before it. The window alone is asked for the focus: a component then has it only once the event is in.
        component->toFront(false);
        PumpUntil([this] {
            if (auto* peer = component->getPeer(); peer != nullptr && !peer->isFocused())
                peer->grabFocus();
            return juce::Component::getCurrentlyFocusedComponent() != nullptr;
        });
        component->grabKeyboardFocus();
        // A 15-pixel font, for sizes the tests can count in lines.
        orx::PushFontValue(L, juce::Font(15.0f));
        lua_setglobal(L, "font15");
        Run("callbacks = {} log = {} "
            "function note(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end "
            "log[#log + 1] = table.concat(t, ' ') end "
            "function logged() return table.concat(log, '|') end "
            "function fieldCallbacks() return { "
            "textChanged = function(t) note('textChanged', t) end, "
            "textSizeChanged = function(w, h) note('textSizeChanged', w, h) end, "
            "tabPressed = function(s) note('tabPressed', s) end, "
            "endEdit = function(t, c, x) note('endEdit', t, c, x) end } end");
    }

    void TearDown() override
    {
        if (L == nullptr)
            return;
        component.reset();
        Pump(20);
        CloseLuaState(L);
        orx::MutexDelete(lock);
    }

    /** Runs a chunk under the lock, as the scripts run from an event of the component. */
    void Run(const std::string& chunk)
    {
        orx::ScopedMutexLock held(lock);
        if (luaL_dostring(L, chunk.c_str()) != 0)
        {
            ADD_FAILURE() << lua_tostring(L, -1);
        }
        lua_settop(L, 0);
    }

    /** The value of an expression through tostring, or "error: " and the message. */
    std::string Eval(const std::string& expression)
    {
        orx::ScopedMutexLock held(lock);
        std::string result;
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0)
            result = std::string("error: ") + lua_tostring(L, -1);
        else
            result = lua_tostring(L, -1);
        lua_settop(L, 0);
        return result;
    }

    std::string Log() { return Eval("logged()"); }
    void ClearLog() { Run("log = {}"); }

    /** A key as the keyboard gives it, through the peer: it goes to the component with the keyboard focus. */
    void Press(const juce::KeyPress& key)
    {
        auto* peer = component->getPeer();
        ASSERT_NE(peer, nullptr);
        // A key sent through the peer overtakes the X server's events still queued for the window. A keyboard's key
        // never does: should the window have lost and regained the keyboard meanwhile, the key waits until the
        // framework has handled that (it gives the focus back to the component that had it).
        if (juce::Component::getCurrentlyFocusedComponent() == nullptr || !peer->isFocused())
        {
            PumpUntil([&] {
                // The window's own focus only: the framework then gives it back to the component that had it.
                if (!peer->isFocused())
                    peer->grabFocus();
                return peer->isFocused() && juce::Component::getCurrentlyFocusedComponent() != nullptr;
            }, 1000);
        }
        peer->handleKeyPress(key);
        Pump(5);
    }
    void Type(const juce::String& text)
    {
        for (auto character : text)
            Press(juce::KeyPress(static_cast<int>(character), {}, character));
    }
    void PressReturn() { Press(juce::KeyPress(juce::KeyPress::returnKey, {}, '\r')); }
    void PressEscape() { Press(juce::KeyPress(juce::KeyPress::escapeKey, {}, 0x1b)); }
    void PressTab(bool shift = false)
    {
        Press(juce::KeyPress(juce::KeyPress::tabKey,
                             shift ? juce::ModifierKeys(juce::ModifierKeys::shiftModifier) : juce::ModifierKeys(), '\t'));
    }

    /** Delivers waiting messages (the framework reports Return, Escape and text changes from the message loop). */
    static void Pump(int milliseconds = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    static bool PumpUntil(const std::function<bool()>& done, int milliseconds = 3000)
    {
        for (int waited = 0; waited < milliseconds; waited += 10)
        {
            if (done())
                return true;
            Pump(10);
        }
        return done();
    }

    juce::TextEditor* SingleField() { return component->GetSingleLineTextField().field.get(); }
    juce::TextEditor* MultiField() { return component->GetMultiLineTextField().field.get(); }

    juce::ScopedJuceInitialiser_GUI gui;
    orx::MutexHandle lock = nullptr;
    lua_State* L = nullptr;
    std::unique_ptr<orx::LuaComponent> component;
};

} // namespace kx4::testing
