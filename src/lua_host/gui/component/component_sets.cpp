#include "lua_host/gui/component/component_sets.h"

#include <mutex>
#include <set>

namespace orx::lua_component_sets
{
namespace
{

struct Sets
{
    std::mutex mutex;
    std::set<const void*> live;
    std::set<const void*> deleted;
};

Sets& TheSets()
{
    // Never destroyed: a component may outlive the static objects of the process at exit.
    static Sets* sets = new Sets;
    return *sets;
}

} // namespace

void AddLive(LuaComponent* component)
{
    auto& sets = TheSets();
    const std::lock_guard<std::mutex> guard(sets.mutex);
    sets.deleted.erase(component);
    sets.live.insert(component);
}

void MarkDeleted(LuaComponent* component)
{
    auto& sets = TheSets();
    const std::lock_guard<std::mutex> guard(sets.mutex);
    sets.live.erase(component);
    sets.deleted.insert(component);
}

bool IsLive(const void* address)
{
    auto& sets = TheSets();
    const std::lock_guard<std::mutex> guard(sets.mutex);
    return sets.live.count(address) != 0;
}

bool IsDeleted(const void* address)
{
    auto& sets = TheSets();
    const std::lock_guard<std::mutex> guard(sets.mutex);
    return sets.deleted.count(address) != 0;
}

std::vector<LuaComponent*> LiveComponents()
{
    auto& sets = TheSets();
    const std::lock_guard<std::mutex> guard(sets.mutex);
    std::vector<LuaComponent*> components;
    components.reserve(sets.live.size());
    for (const void* address : sets.live)
        components.push_back(static_cast<LuaComponent*>(const_cast<void*>(address)));
    return components;
}

} // namespace orx::lua_component_sets
