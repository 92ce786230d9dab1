#pragma once

struct lua_State;

namespace orx
{

/** Gives the scripts of a Lua state the named value formatters: the class OrxValueFormatter (methods
    ValueToString, StringToValue and SupportsStringToValue) and the table orxValueFormatters (get and exists).
    Runs once per state; later calls change nothing.

        local percent = orxValueFormatters.get("percent")
        percent:ValueToString(0.5, 0, 1, 0.5)      --> "50.0%"
        percent:StringToValue("25%", 0.5, 0, 1, 0.5) --> 0.25 */
void InitValueFormattersLua(lua_State* L);

} // namespace orx
