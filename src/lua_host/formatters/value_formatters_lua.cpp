/*
 * Binds the native formatters to a Lua state through LuaIntf. Scripts fetch a formatter by name
 * from the module table and call the class's methods on it; two free functions adapt the native
 * buffer and length interface to strings. A marker in the state's globals records that the binding
 * is done.
 */
#include "lua_host/formatters/value_formatters_lua.h"

#include "lua_host/formatters/formatter.h"
#include "platform/luaintf/LuaIntf.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace orx
{

namespace
{

constexpr const char* kMarker = "__orx_value_formatters_initialized";

std::string ValueToString(const Formatter& formatter, double value, double minimum, double maximum, double defaultValue)
{
    char text[1024];
    // Terminated up front, so a formatter that writes nothing yields an empty string.
    text[0] = '\0';
    formatter.valueToText(value, minimum, maximum, defaultValue, text, sizeof text);
    return text;
}

double StringToValue(const Formatter& formatter, std::string_view text, double value, double minimum, double maximum,
                     double defaultValue)
{
    return formatter.textToValue(text.data(), text.size(), value, minimum, maximum, defaultValue);
}

/** Scripts get entries of the registry as read-only references; they cannot make one. */
const Formatter* GetFormatter(const std::string& name)
{
    return &Formatter::Get(name.c_str());
}

} // namespace

void InitValueFormattersLua(lua_State* L)
{
    // The marker lives in the Lua state itself, so each state is bound separately.
    lua_getfield(L, LUA_GLOBALSINDEX, kMarker);
    const bool initialised = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (initialised)
    {
        return;
    }
    try
    {
        LuaIntf::LuaBinding(L)
            .beginClass<Formatter>("OrxValueFormatter")
            .addFunction("ValueToString", &ValueToString)
            .addFunction("StringToValue", &StringToValue)
            .addFunction("SupportsStringToValue", &Formatter::SupportsStringToValue)
            .endClass()
            .beginModule("orxValueFormatters")
            .addFunction("get", &GetFormatter)
            .addFunction("exists", [](const std::string& name) { return Formatter::Exists(name.c_str()); })
            .endModule();
        // Set last: a registration that throws leaves the marker unset, and a later call tries
        // again. The exception ends here, so the caller sees it only in the log.
        lua_pushboolean(L, 1);
        lua_setfield(L, LUA_GLOBALSINDEX, kMarker);
    }
    catch (const std::exception& e)
    {
        kx4::os::LogText("Caught exception calling Lua from OrxMultiParameterControllerLua::Init(): %s\n",
                               e.what());
    }
}

} // namespace orx
