#pragma once

#include <lua.hpp>

namespace Voltarium
{

class Synth;

/** Publishes the engine's functions in the module voltariumSynth, each keeping `engine`:
    undoRedoManager (read-only: the engine's UndoRedoManager), setRackContainerComponent(component),
    getSpecialModuleGUI(name) -> Component or nil, setGlobalMidiSettings(settings),
    setUserParameterLoadingEnabled(enabled) -> the previous setting, and getRunningDocument() ->
    VoltariumDocument or nil. The engine must outlive the state's use of them. */
void BindSynthModule(lua_State* L, Synth& engine);

} // namespace Voltarium
