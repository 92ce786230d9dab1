/*
 * Makes the undo manager usable from Lua and lets a Lua function act as its stack listener.
 * SetUndoRedoStackListener wraps the function in a LuaStackListener that also carries the state's
 * lock, and hands that to the manager. From then on the manager calls into Lua by itself, so the
 * listener must take the lock on its own.
 */
#include "engine/lua/undo_redo_manager_lua.h"

#include <optional>
#include <string>
#include <utility>

#include "lua_host/state/lua_state.h"
#include "platform/luaintf/LuaIntf.h"

namespace Voltarium
{

namespace
{

// The callable behind the manager's stack listener. It owns a reference to the Lua function, which
// keeps the function from being collected, but holds only a handle to the lock.
class LuaStackListener
{
public:
    LuaStackListener(LuaIntf::FunctionRef function, orx::MutexHandle lock) : _function(std::move(function)), _lock(lock)
    {}

    void operator()() const
    {
        // The lock is re-entrant: an Undo called by a script already holding it calls back here.
        orx::ScopedMutexLock lock(_lock);
        // The lock is held for the whole call and released by the guard's destructor, also when
        // the Lua function fails and an exception leaves this operator.
        _function.call();
    }

private:
    LuaIntf::FunctionRef _function;
    orx::MutexHandle _lock;
};

// Takes the manager as its first parameter so that it can be bound like a method. The listener
// comes by value, which allows its reference to be moved out.
void SetUndoRedoStackListener(UndoRedoManager* manager, lua_State* L, std::optional<LuaIntf::FunctionRef> listener)
{
    // For nil an empty listener is set, which replaces the earlier one instead of leaving it in
    // place.
    manager->SetStackListener(listener ? MakeLuaStackListener(L, std::move(*listener))
                                       : UndoRedoManager::StackListener{});
}

} // namespace

UndoRedoManager::StackListener MakeLuaStackListener(lua_State* L, LuaIntf::FunctionRef function)
{
    // The lock is looked up once, here, and not on each notification.
    return LuaStackListener(std::move(function), orx::LuaGetLock(L));
}

void LuaBindUndoRedo(lua_State* L)
{
    LuaIntf::LuaBinding(L)
        .beginClass<UndoRedoManager>("UndoRedoManager")
        .addFunction("Undo", &UndoRedoManager::Undo)
        .addFunction("Redo", &UndoRedoManager::Redo)
        .addFunction("UndoNeedsToStopAudio", &UndoRedoManager::UndoNeedsToStopAudio)
        .addFunction("RedoNeedsToStopAudio", &UndoRedoManager::RedoNeedsToStopAudio)
        .addFunction("ClearUndoStack", &UndoRedoManager::ClearUndoStack)
        .addFunction("GetUndoItemList", &UndoRedoManager::GetUndoItemList)
        .addFunction("GetRedoItemList", &UndoRedoManager::GetRedoItemList)
        .addFunction("HasUndoItems", &UndoRedoManager::HasUndoItems)
        .addFunction("HasRedoItems", &UndoRedoManager::HasRedoItems)
        .addFunction("BeginFullPatchCommand",
                     [](UndoRedoManager* manager, std::optional<std::string> label) {
                         // Lua may leave out the label, which then becomes an empty string; the
                         // finalizing call below treats its label and context alike.
                         manager->BeginFullPatchCommand(label.value_or(std::string()));
                     })
        .addFunction(
            "FinalizeFullPatchCommand",
            [](UndoRedoManager* manager, std::optional<std::string> label, std::optional<std::string> context) {
                manager->FinalizeFullPatchCommand(label.value_or(std::string()), context.value_or(std::string()));
            })
        .addFunction("CancelFullPatchCommand", &UndoRedoManager::CancelFullPatchCommand)
        .addFunction("SetUndoRedoStackListener", &SetUndoRedoStackListener)
        .endClass();
}

} // namespace Voltarium
