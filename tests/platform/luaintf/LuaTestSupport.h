#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "platform/luaintf/LuaIntf.h"

namespace luaintf_test
{

// A fresh state with the standard libraries, and helpers to run script text in it.
class LuaTest : public ::testing::Test
{
protected:
    LuaTest() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~LuaTest() override
    {
        if (L != nullptr)
        {
            lua_close(L);
        }
    }

    // Runs a chunk in protected mode (no traceback); returns "" on success, else the error text without the
    // script position that errors raised for a script call carry.
    std::string run(const std::string& code)
    {
        std::string message = runRaw(code);
        const std::string chunk = "[string \"test\"]:";
        if (message.rfind(chunk, 0) == 0)
        {
            message.erase(0, message.find(": ") + 2);
        }
        return message;
    }

    std::string runRaw(const std::string& code)
    {
        if (luaL_loadbuffer(L, code.data(), code.size(), "test") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    // The value of a Lua expression.
    template <class T>
    T eval(const std::string& expression)
    {
        const std::string error = run("__result = " + expression);
        EXPECT_EQ(error, "") << expression;
        return LuaIntf::LuaRef::global(L, "__result").toValue<T>();
    }

    void collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

    void close()
    {
        lua_close(L);
        L = nullptr;
    }

    lua_State* L;
};

// Stub classes with counts of live instances, so that tests see what garbage collection destroys.

// A component-like base.
class Widget
{
public:
    static inline int live = 0;

    explicit Widget(std::string name = "widget") : name_(std::move(name)) { ++live; }
    Widget(const Widget& other) : name_(other.name_), width_(other.width_) { ++live; }
    virtual ~Widget() { --live; }

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int GetWidth() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    virtual std::string Kind() const { return "widget"; }
    void SetParent(Widget* parent) { parent_ = parent; }
    Widget* GetParent() const { return parent_; }

private:
    std::string name_;
    int width_ = 0;
    Widget* parent_ = nullptr;
};

class Button : public Widget
{
public:
    explicit Button(std::string name) : Widget(std::move(name)) {}
    std::string Kind() const override { return "button"; }
    void Press() { ++presses; }
    int presses = 0;
};

class Slider : public Widget
{
public:
    Slider() : Widget("slider") {}
    std::string Kind() const override { return "slider"; }
    double value = 0.0;
};

// Never bound: pushed through a Widget pointer it shows as its nearest bound class, Slider.
class FancySlider : public Slider
{
public:
    std::string Kind() const override { return "fancy"; }
};

// A value class, copied into Lua.
class Colour
{
public:
    static inline int live = 0;

    explicit Colour(unsigned rgba = 0) : rgba(rgba) { ++live; }
    Colour(const Colour& other) : rgba(other.rgba) { ++live; }
    Colour& operator=(const Colour&) = default;
    ~Colour() { --live; }

    Colour Inverted() const { return Colour(~rgba); }
    unsigned rgba;
};

// A class shared between Lua and native code.
class Counter
{
public:
    static inline int live = 0;

    Counter() { ++live; }
    ~Counter() { --live; }

    void Add(int amount) { count += amount; }
    int count = 0;
};

// Binds the stub classes into module "gui".
inline void bindStubs(lua_State* L)
{
    LuaIntf::LuaBinding(L)
        .beginModule("gui")
        .beginClass<Widget>("Widget")
        .addConstructor(
            [](std::optional<std::string> name) { return std::make_shared<Widget>(name.value_or("widget")); })
        .addFunction("GetName", &Widget::GetName)
        .addFunction("SetName", &Widget::SetName)
        .addFunction("Kind", &Widget::Kind)
        .addFunction("SetParent", &Widget::SetParent)
        .addFunction("GetParent", &Widget::GetParent)
        .addProperty("width", &Widget::GetWidth, &Widget::SetWidth)
        .addProperty("kind", &Widget::Kind)
        .addStaticFunction("Describe", [](const Widget& w) { return w.GetName() + ":" + w.Kind(); })
        .addConstant("kMaxWidth", 4096)
        .endClass()
        .beginClass<Button, Widget>("Button")
        .addConstructor<std::string>()
        .addFunction("Press", &Button::Press)
        .addVariable("presses", &Button::presses, false)
        .endClass()
        .beginClass<Slider, Widget>("Slider")
        .addConstructor([] { return std::make_shared<Slider>(); })
        .addVariable("value", &Slider::value)
        .endClass()
        .beginClass<Colour>("Colour")
        .addConstructor<unsigned>()
        .addVariable("rgba", &Colour::rgba)
        .addFunction("Inverted", &Colour::Inverted)
        .endClass()
        .beginClass<Counter>("Counter")
        .addConstructor([] { return std::make_shared<Counter>(); })
        .addFunction("Add", &Counter::Add)
        .addProperty("count", [](const Counter& c) { return c.count; })
        .endClass()
        .endModule();
}

} // namespace luaintf_test
