/*
 * Publishes functions of one engine to Lua as closures over its address. Unlike the module factory
 * bindings, these belong to a particular Synth, and every call from a script acts on that
 * instance.
 */
#include "engine/lua/synth_lua.h"

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/synth.h"
#include "platform/luaintf/LuaIntf.h"

namespace Voltarium
{

void BindSynthModule(lua_State* L, Synth& engine)
{
    // The closures run long after this function has returned, so they copy a pointer. Capturing
    // the parameter by value would instead try to copy the Synth itself.
    Synth* synth = &engine;
    LuaIntf::LuaBinding(L)
        .beginModule("voltariumSynth")
        .addProperty("undoRedoManager", [synth]() -> UndoRedoManager* { return synth; })
        .addFunction("setRackContainerComponent",
                     [synth](juce::Component& component) { synth->setRackContainerComponent(&component); })
        .addFunction("getSpecialModuleGUI",
                     [synth](const std::string& name) { return synth->getSpecialModuleGUI(name); })
        .addFunction("setGlobalMidiSettings",
                     [synth](const LuaIntf::LuaRef& settings) { synth->LoadGlobalMidiSettings(settings); })
        .addFunction("setUserParameterLoadingEnabled",
                     [synth](bool enabled) {
                         // Read before the setter overwrites it, so a script can switch loading
                         // off for a while and later put back the value it found.
                         const bool previous = synth->IsUserParameterLoadingEnabled();
                         synth->SetUserParameterLoadingEnabled(enabled);
                         return previous;
                     })
        .addFunction("getRunningDocument", [synth]() { return synth->GetRunningDocument(); })
        .endModule();
}

} // namespace Voltarium
