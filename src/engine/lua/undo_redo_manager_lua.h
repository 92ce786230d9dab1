#pragma once

#include <lua.hpp>

#include "core/undo_redo_manager.h"
#include "platform/luaintf/LuaRef.h"

namespace Voltarium
{

/** Publishes the global class UndoRedoManager with its methods: Undo, Redo, UndoNeedsToStopAudio,
    RedoNeedsToStopAudio, ClearUndoStack, GetUndoItemList, GetRedoItemList (labels as arrays, oldest first),
    HasUndoItems, HasRedoItems, BeginFullPatchCommand(label = ""), FinalizeFullPatchCommand(label = "",
    context = ""), CancelFullPatchCommand and SetUndoRedoStackListener(function or nil). The class has no
    constructor: scripts reach the engine's manager through voltariumSynth.undoRedoManager. */
void LuaBindUndoRedo(lua_State* L);

/** A stack listener that calls a Lua function with no arguments, in protected mode with a traceback, holding
    the state's global Lua lock (read now; a state without one is called unlocked). A Lua error comes back as a
    LuaIntf::LuaException carrying its text. The function stays referenced until the listener is destroyed. */
UndoRedoManager::StackListener MakeLuaStackListener(lua_State* L, LuaIntf::FunctionRef function);

} // namespace Voltarium
