#pragma once

#include <lua.hpp>

namespace Voltarium
{

/** Publishes the module browser's queries of the process-wide module type registry as voltariumSynth.moduleFactory:
    getCategories(), getCollections(), getTypeNamesForCategory(category), getTypeNamesForCollection(collection)
    (each an array of names), getNiceNameForTypeName(typeName) ("" for an unknown type) and
    getImageForTypeName(typeName) (the registry's panel image as a read-only PlatformImage, or nil).

    The panel images belong to the registry and are never freed while the process runs, so an image stays valid
    for as long as any Lua state can hold it. The PlatformImage class must be bound in the state before an image
    is asked for. */
void BindModuleFactory(lua_State* L);

} // namespace Voltarium
