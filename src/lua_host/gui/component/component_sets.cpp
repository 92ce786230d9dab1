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

// A plain pointer is constant-initialised and never destroyed, so a component destroyed after the static objects
// (at exit, or as the library is unloaded) still reads it safely: it finds null and there is nothing to record.
Sets* theSets = nullptr;

/** Frees the sets with the other static objects, so that a host unloading the library keeps none of them. */
struct SetsRelease
{
    ~SetsRelease()
    {
        delete theSets;
        theSets = nullptr;
    }
};

Sets* TheSets()
{
    static const bool made = [] {
        theSets = new Sets;
        static SetsRelease release;
        return true;
    }();
    (void)made;
    return theSets;
}

} // namespace

void AddLive(LuaComponent* component)
{
    Sets* sets = TheSets();
    if (sets == nullptr)
        return;
    const std::lock_guard<std::mutex> guard(sets->mutex);
    sets->deleted.erase(component);
    sets->live.insert(component);
}

void MarkDeleted(LuaComponent* component)
{
    Sets* sets = TheSets();
    if (sets == nullptr)
        return;
    const std::lock_guard<std::mutex> guard(sets->mutex);
    sets->live.erase(component);
    sets->deleted.insert(component);
}

bool IsLive(const void* address)
{
    Sets* sets = TheSets();
    if (sets == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(sets->mutex);
    return sets->live.count(address) != 0;
}

bool IsDeleted(const void* address)
{
    Sets* sets = TheSets();
    if (sets == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(sets->mutex);
    return sets->deleted.count(address) != 0;
}

std::vector<LuaComponent*> LiveComponents()
{
    Sets* sets = TheSets();
    if (sets == nullptr)
        return {};
    const std::lock_guard<std::mutex> guard(sets->mutex);
    std::vector<LuaComponent*> components;
    components.reserve(sets->live.size());
    for (const void* address : sets->live)
        components.push_back(static_cast<LuaComponent*>(const_cast<void*>(address)));
    return components;
}

} // namespace orx::lua_component_sets
