#pragma once

#include <vector>

namespace orx
{
class LuaComponent;
}

/** The process-wide record of Lua components by address: the live ones, and the addresses of destroyed ones until
    a new component is made there. Script references are plain addresses, so every use of one is checked here
    first. Safe to call from any thread. */
namespace orx::lua_component_sets
{

/** A component was constructed at this address: it is live and no longer deleted. */
void AddLive(LuaComponent* component);

/** A component at this address was destroyed: it is deleted and no longer live. */
void MarkDeleted(LuaComponent* component);

bool IsLive(const void* address);
bool IsDeleted(const void* address);

/** The live components, in address order. */
std::vector<LuaComponent*> LiveComponents();

} // namespace orx::lua_component_sets
