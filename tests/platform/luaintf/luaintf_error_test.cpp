/*
 * Checks how errors cross the border between scripts and native code, in both directions. The
 * fixture binds the stub classes and a module "m" of small functions, which fail through wrong
 * arguments, a C++ exception, a raw Lua error or a callback into Lua. Most tests run a script and
 * compare the error text exactly, through run where the script position doesn't matter and through
 * runRaw where it does. The exact wording of the messages is therefore part of what is tested.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/luaintf/LuaTestSupport.h"

namespace luaintf_test
{
namespace
{

using LuaIntf::LuaBinding;

// Counts instances, to see that native locals are destroyed when a Lua error unwinds through them.
struct Sentinel
{
    // Shared by the whole program, so it is back at 0 only if each constructed instance was also
    // destroyed.
    static inline int live = 0;
    Sentinel() { ++live; }
    ~Sentinel() { --live; }
};

class ErrorTest : public LuaTest
{
protected:
    ErrorTest()
    {
        // press and share take Button and Counter, which are bound here.
        bindStubs(L);
        LuaBinding(L)
            .beginModule("m")
            .addFunction("add", [](int a, int b) { return a + b; })
            .addFunction("greet", [](const std::string& name) { return "hello " + name; })
            .addFunction("sum",
                         [](const std::vector<double>& values) {
                             double total = 0;
                             for (double v : values)
                             {
                                 total += v;
                             }
                             return total;
                         })
            .addFunction("press", [](Button& b) { b.Press(); })
            .addFunction("share", [](std::shared_ptr<Counter> c) { return c->count; })
            .addFunction("borrowed", [this] { return &counter_; })
            .addFunction("listen", [](std::optional<LuaIntf::FunctionRef> f) { return f.has_value(); })
            // Default arguments where nil counts as missing, and a boolean of Lua truth.
            .addFunction("create", [](const std::string& type, std::optional<int> rack,
                                      bool drag) { return std::make_tuple(!drag, type, rack.value_or(-1)); })
            .addFunction("fail", []() -> int { throw std::runtime_error("disk full"); })
            .addFunction("raw",
                         [](lua_State* state) {
                             // Must be alive when luaL_error leaves the function, as that call
                             // never returns; only unwinding can then run the destructor.
                             Sentinel alive;
                             luaL_error(state, "raw %d", 7);
                         })
            .addFunction("callBack", [](LuaIntf::FunctionRef f) { return f.call<std::string>(); })
            .endModule();
    }

    // The borrowed function lends this to Lua as a plain pointer. No shared_ptr owns it, which is
    // why share must refuse it.
    Counter counter_;
};

TEST_F(ErrorTest, ArgumentErrorsNameTheFunctionAndTheReason)
{
    struct Case
    {
        const char* script;
        const char* message;
    };
    // Arguments are counted without self, so SetName({}) called with a colon fails at #1, and an
    // assigned property value also counts as #1. A missing argument reads "no value" while an
    // explicit nil reads "nil". Userdata of a bound class is reported by its class name, but a
    // foreign one such as io.stdout just as userdata. A failing constructor goes by the name of
    // its class.
    const Case cases[] = {
        {"m.add(1)", "bad argument #2 to 'add' (number expected, got no value)"},
        {"m.add('x', 1)", "bad argument #1 to 'add' (number expected, got string)"},
        {"m.greet({})", "bad argument #1 to 'greet' (string expected, got table)"},
        {"m.sum(3)", "bad argument #1 to 'sum' (table expected, got number)"},
        {"m.sum({1, 'x'})", "bad argument #1 to 'sum' (number expected, got string at index 2)"},
        {"m.press('b')", "bad argument #1 to 'press' (expect userdata, got string)"},
        {"m.press(nil)", "bad argument #1 to 'press' (expect userdata, got nil)"},
        {"m.press(io.stdout)", "bad argument #1 to 'press' (expect Button, got userdata)"},
        {"m.press(gui.Slider())", "bad argument #1 to 'press' (expect Button, got Slider)"},
        {"m.share(m.borrowed())", "bad argument #1 to 'share' (is not shared object)"},
        {"m.share(gui.Colour(1))", "bad argument #1 to 'share' (expect Counter, got Colour)"},
        {"m.listen(5)", "bad argument #1 to 'listen' (function expected, got number)"},
        {"gui.Widget():SetName({})", "bad argument #1 to 'SetName' (string expected, got table)"},
        {"gui.Widget().GetName(5)", "calling 'GetName' on bad self (expect userdata, got number)"},
        {"gui.Widget().width = 'wide'", "bad argument #1 to 'width' (number expected, got string)"},
        {"gui.Widget().height = 1", "Widget has no property 'height'"},
        {"gui.Button()", "bad argument #1 to 'Button' (string expected, got no value)"},
    };
    for (const Case& c : cases)
    {
        // run has cut off the script position, so the table holds the bare messages.
        EXPECT_EQ(run(c.script), c.message) << c.script;
    }
}

TEST_F(ErrorTest, NilCountsAsMissingAndBooleansTakeLuaTruth)
{
    // create returns the negated drag, the type and the rack or -1. In the first call the missing
    // drag counts as false, so a1 is true. In the second, 0 is true in Lua, so b1 is false. In the
    // third, the number 5 is converted to the string '5'.
    ASSERT_EQ(run(R"(
        a1, a2, a3 = m.create("LFO")
        b1, b2, b3 = m.create("LFO", nil, 0)
        c1, c2, c3 = m.create(5, 2, false)
    )"),
              "");
    EXPECT_TRUE(eval<bool>("a1 == true and a2 == 'LFO' and a3 == -1"));
    EXPECT_TRUE(eval<bool>("b1 == false and b3 == -1"));
    EXPECT_TRUE(eval<bool>("c1 == true and c2 == '5' and c3 == 2"));
    EXPECT_FALSE(eval<bool>("m.listen(nil)"));
    EXPECT_FALSE(eval<bool>("m.listen()"));
    // print is a C function, so a callback need not be written in Lua.
    EXPECT_TRUE(eval<bool>("m.listen(print)"));
}

TEST_F(ErrorTest, NativeExceptionsBecomeLuaErrorsWithTheirText)
{
    // runRaw keeps the position, which is that of the script line calling the native function.
    EXPECT_EQ(runRaw("m.fail()"), "[string \"test\"]:1: disk full");
    // Called by pcall itself there is no script position to add.
    EXPECT_TRUE(eval<bool>("select(2, pcall(m.fail)) == 'disk full'"));
    EXPECT_EQ(runRaw("\nm.add(1)"), "[string \"test\"]:2: bad argument #2 to 'add' (number expected, got no value)");
}

TEST_F(ErrorTest, LuaErrorsRaisedInNativeCodePassThroughAndUnwindIt)
{
    EXPECT_EQ(run("m.raw()"), "raw 7");
    // Were the Lua error to jump over the native frame without unwinding it, the Sentinel would
    // still be counted.
    EXPECT_EQ(Sentinel::live, 0);
}

TEST_F(ErrorTest, LuaErrorsReachNativeCodeAsLuaException)
{
    // Level 0 keeps Lua from adding a position, so the text begins with exactly 'boom'.
    ASSERT_EQ(run("function broken() error('boom', 0) end"), "");
    try
    {
        LuaIntf::LuaRef::global(L, "broken").call();
        FAIL() << "no exception";
    }
    catch (const LuaIntf::LuaException& e)
    {
        const std::string text = e.what();
        // Searching backwards from index 0 can match only at the start, so this is a prefix test;
        // the traceback after it may vary.
        EXPECT_EQ(text.rfind("boom\nstack traceback:", 0), 0u) << text;
    }
    // The failed call must leave nothing on the stack, neither the function nor the error value.
    EXPECT_EQ(lua_gettop(L), 0);

    // Lua calls native code that calls Lua: the inner error comes back to the outer script with its text.
    EXPECT_EQ(eval<std::string>("m.callBack(function() return 'fine' end)"), "fine");
    EXPECT_EQ(run("m.callBack(function() error('inner', 0) end)").rfind("inner\nstack traceback:", 0), 0u);
    // The callback itself succeeds; it is the conversion of its result to a string that fails, so
    // the message names no argument.
    EXPECT_EQ(run("m.callBack(function() return {} end)"), "string expected, got table");
}

} // namespace
} // namespace luaintf_test
