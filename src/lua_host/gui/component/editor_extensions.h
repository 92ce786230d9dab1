#pragma once

#include <lua.hpp>

#include <atomic>

// The native libraries that stand above the scripted editor (the Lua widget classes) reach each editor state
// through this slot, so that the editor does not depend on them. Whoever links them fills the slot before the
// first editor opens; with the slot empty, the scripts get the editor's own libraries only.

namespace orx::EditorExtensions
{

/** Registers further native libraries into a Lua state. */
using Registrar = void (*)(lua_State* L);

/** The registrar each first editor component of a Lua state runs, right after the platformGUI library, or null. */
inline std::atomic<Registrar>& Slot()
{
    static std::atomic<Registrar> slot{nullptr};
    return slot;
}

} // namespace orx::EditorExtensions
