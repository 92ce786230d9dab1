#pragma once

#include <string>
#include <typeinfo>
#include <vector>

namespace LuaIntf::detail
{

// What the kit knows about one bound class in one Lua state.
// Object pointers are carried as void* typed as a particular class; the casts move them along the chain.
struct ClassInfo
{
    std::string name;
    const std::type_info* type = nullptr;

    // Single inheritance: the bound base, and the bound classes that extend this one.
    ClassInfo* base = nullptr;
    std::vector<ClassInfo*> children;

    // This class's pointer to the base's pointer (static_cast).
    void* (*toBase)(void*) = nullptr;
    // The base's pointer to this class's pointer when the object is one (dynamic_cast), else null.
    // Null for bases that are not polymorphic.
    void* (*fromBase)(void*) = nullptr;

    // Registry references: the metatable of instances, the tables of methods, property getters and
    // property setters, and the class table that scripts see.
    int metatable = -1;
    int methods = -1;
    int getters = -1;
    int setters = -1;
    int classTable = -1;

    // Walks up to `target`, moving `object` along; returns null when this class is not `target` or derived from it.
    void* castTo(const ClassInfo* target, void* object) const
    {
        for (const ClassInfo* c = this; c != nullptr; c = c->base)
        {
            if (c == target)
            {
                return object;
            }
            if (c->base != nullptr)
            {
                object = c->toBase(object);
            }
        }
        return nullptr;
    }
};

} // namespace LuaIntf::detail
