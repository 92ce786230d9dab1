// Patches and state are Lua table literals that scripts may read with Lua itself: the writer's text, in both
// forms, must load in the Lua 5.1 interpreter and evaluate to the value the Llon reader reads from it.

#include "llon_test_support.h"

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

using orx::Llon;
using orx::llon_test::MakeTable;

namespace
{

class LuaState
{
public:
    LuaState() : _state(luaL_newstate()) {}
    ~LuaState() { lua_close(_state); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    operator lua_State*() const { return _state; }

private:
    lua_State* _state;
};

// The Lua value at index as a Llon: positive integer keys fill the array part (key 1 is item 0), string keys the
// key part. Any other key fails the test.
Llon FromLua(lua_State* lua, int index)
{
    switch (lua_type(lua, index))
    {
    case LUA_TBOOLEAN:
        return Llon(lua_toboolean(lua, index) != 0);
    case LUA_TNUMBER:
        return Llon(static_cast<double>(lua_tonumber(lua, index)));
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(lua, index, &length);
        return Llon(std::string(text, length));
    }
    case LUA_TTABLE: {
        const int table = index < 0 ? lua_gettop(lua) + index + 1 : index;
        Llon result = Llon::MakeTable();
        lua_pushnil(lua);
        while (lua_next(lua, table) != 0)
        {
            if (lua_type(lua, -2) == LUA_TSTRING)
            {
                std::size_t length = 0;
                const char* key = lua_tolstring(lua, -2, &length);
                result.keys[std::string(key, length)] = FromLua(lua, -1);
            }
            else if (const double key = lua_tonumber(lua, -2);
                     lua_type(lua, -2) == LUA_TNUMBER && key >= 1.0 && key <= 1e6 && key == std::floor(key))
            {
                result.Index(static_cast<std::size_t>(key) - 1) = FromLua(lua, -1);
            }
            else
            {
                ADD_FAILURE() << "unexpected key of type " << lua_typename(lua, lua_type(lua, -2));
            }
            lua_pop(lua, 1);
        }
        return result;
    }
    default:
        return Llon();
    }
}

// Lua keeps one constant per number in a chunk and compares them with ==, so whichever zero comes first stands for
// both.
testing::AssertionResult SameInLua(const Llon& a, const Llon& b)
{
    return orx::llon_test::SameValue(a, b, "value", orx::llon_test::Zeros::OneValue);
}

// Every Lua 5.1 reserved word as a key, strings with every escape and every byte value as items and keys, numbers
// from the extremes, infinities and NaN, and nested tables (one of them compact-flagged).
Llon Fixture()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    Llon table = Llon::MakeTable();

    const char* const reserved[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                    "for", "function", "if",     "in",   "local",  "nil",   "not",
                                    "or",  "repeat",   "return", "then", "true",   "until", "while"};
    double n = 0.0;
    for (const char* word : reserved)
        table.Index(word) = Llon(n++);

    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
    {
        const std::string one(1, static_cast<char>(byte));
        everyByte += one;
        table.Append(Llon(one));
        table.Index("k" + one) = Llon(one + std::string("\0"
                                                        "7",
                                                        2));
    }
    for (const std::string& text : {everyByte,
                                    std::string("\0"
                                                "0",
                                                2),
                                    std::string("\\\"\n\r'[[]]--"), std::string()})
    {
        table.Append(Llon(text));
        table.Index(text) = Llon(text);
    }

    for (double number : {0.0,
                          -0.0,
                          1.0,
                          -2.5,
                          1.0 / 3.0,
                          0.1,
                          static_cast<double>(0.1f),
                          1e15,
                          1234567890123456.0,
                          9007199254740993.0,
                          1e-5,
                          1e300,
                          -1e-300,
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          1.5e308,
                          -1.5e308,
                          std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max(),
                          std::nextafter(std::numeric_limits<double>::min(), 0.0),
                          0.1 + 0.2,
                          inf,
                          -inf,
                          std::numeric_limits<double>::quiet_NaN()})
        table.Append(Llon(number));

    table.Append(Llon(true));
    table.Append(Llon());
    table.Append(Llon(false));

    Llon nested = MakeTable({Llon("deep")}, {{"end", Llon(-0.0)}});
    for (int level = 0; level < 20; ++level)
        nested = MakeTable({nested, Llon(static_cast<double>(level))}, {{"repeat", Llon("x")}});
    table.Index("nested") = nested;
    Llon compact = MakeTable({Llon(1.0), MakeTable({}, {{"then", Llon(2.0)}})}, {{"or", Llon("y")}});
    compact.compact = true;
    table.Index("compact") = compact;
    return table;
}

} // namespace

TEST(LlonLua, BothFormsEvaluateInLuaToTheValueTheReaderReads)
{
    const Llon fixture = Fixture();
    for (bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "pretty");
        const std::string text = fixture.Serialize(false, compact);
        const std::string chunk = "return " + text;

        LuaState lua;
        ASSERT_EQ(luaL_loadbuffer(lua, chunk.data(), chunk.size(), "llon"), 0) << lua_tostring(lua, -1);
        ASSERT_EQ(lua_pcall(lua, 0, 1, 0), 0) << lua_tostring(lua, -1);
        const Llon evaluated = FromLua(lua, -1);

        EXPECT_TRUE(SameInLua(evaluated, Llon::Deserialize(text)));
        // Every number comes back as the same double, in Lua as in the reader.
        EXPECT_TRUE(SameInLua(evaluated, fixture));
        // The words Lua reserves come back as keys, not as syntax.
        EXPECT_TRUE(SameInLua(evaluated.keys.at("end"), Llon(5.0)));
        EXPECT_TRUE(SameInLua(evaluated.keys.at("nil"), Llon(12.0)));
    }
}

namespace
{

/** Tables nested `levels` deep, the innermost holding a number: as positional items or under a key. */
Llon Nested(int levels, bool keyed)
{
    Llon value = MakeTable({Llon(1.0)});
    for (int level = 1; level < levels; ++level)
        value = keyed ? MakeTable({}, {{"a", value}}) : MakeTable({value});
    return value;
}

/** Whether Lua compiles the chunk "return <text>": from C, or through loadstring called by a script from inside
    `wrappers` nested pcalls (each one more C call around the compiler). */
bool LuaCompiles(const std::string& text, int wrappers)
{
    LuaState lua;
    luaL_openlibs(lua);
    const std::string chunk = "return " + text;
    if (wrappers < 0)
        return luaL_loadbuffer(lua, chunk.data(), chunk.size(), "llon") == 0;
    lua_pushlstring(lua, chunk.data(), chunk.size());
    lua_setglobal(lua, "text");
    std::string script = "return loadstring(text) ~= nil";
    for (int i = 0; i < wrappers; ++i)
        script = "return select(2, pcall(function() " + script + " end))";
    if (luaL_dostring(lua, script.c_str()) != 0)
        return false;
    return lua_toboolean(lua, -1) != 0;
}

} // namespace

TEST(LlonLua, EveryDepthTheReaderAndWriterAcceptLoadsInLua)
{
    for (bool keyed : {false, true})
    {
        for (bool compact : {false, true})
        {
            SCOPED_TRACE(std::string(keyed ? "keyed" : "positional") + (compact ? ", compact" : ", pretty"));
            const std::string text = Nested(Llon::kMaxDepth, keyed).Serialize(false, compact);
            EXPECT_NO_THROW(Llon::Deserialize(text));
            EXPECT_TRUE(LuaCompiles(text, -1));
            EXPECT_TRUE(LuaCompiles(text, 0));
            EXPECT_TRUE(LuaCompiles(text, 6)) << "room for a script's own C calls around its loader";

            // One level more is refused on both sides of the format.
            const Llon deeper = Nested(Llon::kMaxDepth + 1, keyed);
            EXPECT_THROW(deeper.Serialize(false, compact), std::runtime_error);
            const std::string deeperText = "{" + text + "}";
            EXPECT_THROW(Llon::Deserialize(deeperText), std::runtime_error);
        }
    }
    // Lua's own limit lies just above: ten levels more no longer compile even straight from C.
    const std::size_t levels = Llon::kMaxDepth + 10;
    std::string tooDeep = std::string(levels, '{') + "1";
    for (std::size_t i = 0; i < levels; ++i)
        tooDeep += "}";
    EXPECT_FALSE(LuaCompiles(tooDeep, -1));
}
