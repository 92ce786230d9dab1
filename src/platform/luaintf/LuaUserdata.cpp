/*
 * Destroys the native object inside a userdata block when Lua collects it.
 */
#include "platform/luaintf/LuaUserdata.h"

namespace LuaIntf::detail
{

int collectUserdataObject(lua_State* L)
{
    auto** slot = static_cast<UserdataObject**>(lua_touserdata(L, 1));
    if (slot != nullptr && *slot != nullptr)
    {
        // Cleared first, so a repeated call finds null and does nothing.
        UserdataObject* object = *slot;
        *slot = nullptr;
        object->~UserdataObject();
    }
    return 0;
}

} // namespace LuaIntf::detail
