#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/component/script_made_components.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/state/lua_state.h"

#include <algorithm>
#include <cmath>

namespace orx::platform_gui
{
namespace
{

int Truncated(lua_State* L, int index)
{
    return int(std::clamp(std::trunc(luaL_checknumber(L, index)), -1.0e9, 1.0e9));
}

/** createRawLuaComponent(x, y, width, height) -> reference of a new visible component on this state, without a
    parent until the scripts give it one. It goes with the component the script runs for; its reference is refused
    from then on. */
int CreateRawLuaComponent(lua_State* L)
{
    const juce::Rectangle<int> bounds(Truncated(L, 1), Truncated(L, 2), Truncated(L, 3), Truncated(L, 4));
    const LuaComponent* current = LuaComponent::FromLuaState(L, false);
    auto* component = new LuaComponent(nullptr, nullptr, nullptr, 0, 0, 1.0f, L, true, LuaGetLock(L));
    if (current != nullptr)
    {
        component->CopyScriptTextsFrom(*current);
    }
    component->setBounds(bounds);
    component->setVisible(true);
    AdoptScriptMadeComponent(L, *component);
    lua_pushlightuserdata(L, component);
    return 1;
}

constexpr luaL_Reg kRawComponentFunctions[] = {
    {"createRawLuaComponent", CreateRawLuaComponent},
};

} // namespace

std::span<const luaL_Reg> RawComponentFunctions()
{
    return kRawComponentFunctions;
}

} // namespace orx::platform_gui
