#pragma once

#include <lua.hpp>

namespace Voltarium
{

/** Publishes the class voltariumSynth.VoltariumDocument over Voltarium::Document, with the methods
    Serialize() -> patch text, CreateNewModule(typeName, rack = -1, drag = false) -> ok, result name, message
    (see CreateNewModuleInDocument) and CheckIfControlChanged() -> whether a control changed since the last
    call. Documents reach Lua as references: the engine owns them. */
void BindDocumentClass(lua_State* L);

} // namespace Voltarium
