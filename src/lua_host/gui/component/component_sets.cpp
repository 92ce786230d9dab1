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

/** The sets, locked while this lives; empty once they have been freed. */
class LockedSets
{
public:
    LockedSets() : sets_(TheSets())
    {
        if (sets_ != nullptr)
            sets_->mutex.lock();
    }
    ~LockedSets()
    {
        if (sets_ != nullptr)
            sets_->mutex.unlock();
    }
    LockedSets(const LockedSets&) = delete;
    LockedSets& operator=(const LockedSets&) = delete;

    explicit operator bool() const noexcept { return sets_ != nullptr; }
    Sets* operator->() const noexcept { return sets_; }

private:
    Sets* sets_;
};

} // namespace

void AddLive(LuaComponent* component)
{
    if (LockedSets sets; sets)
    {
        sets->deleted.erase(component);
        sets->live.insert(component);
    }
}

void MarkDeleted(LuaComponent* component)
{
    if (LockedSets sets; sets)
    {
        sets->live.erase(component);
        sets->deleted.insert(component);
    }
}

bool IsLive(const void* address)
{
    LockedSets sets;
    return sets && sets->live.count(address) != 0;
}

bool IsDeleted(const void* address)
{
    LockedSets sets;
    return sets && sets->deleted.count(address) != 0;
}

std::vector<LuaComponent*> LiveComponents()
{
    LockedSets sets;
    std::vector<LuaComponent*> components;
    if (!sets)
        return components;
    components.reserve(sets->live.size());
    for (const void* address : sets->live)
        components.push_back(static_cast<LuaComponent*>(const_cast<void*>(address)));
    return components;
}

} // namespace orx::lua_component_sets
