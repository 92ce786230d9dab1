#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "platform/luaintf/LuaObjectHolder.h"

namespace orx
{

/** The components that scripts made on behalf of one Lua component (viewports, raw components, text editors). Lua
    never owns them, and the scripts cannot delete them; they go when that component goes. Native code may delete
    one earlier (a viewport deletes the contents it owns): the list only follows them, so nothing is deleted twice.
    Message thread only. */
class ScriptMadeComponents
{
public:
    ScriptMadeComponents() = default;
    /** Deletes what is still there, as DeleteAll. */
    ~ScriptMadeComponents();

    ScriptMadeComponents(const ScriptMadeComponents&) = delete;
    ScriptMadeComponents& operator=(const ScriptMadeComponents&) = delete;

    /** Takes `component` over; adding it twice changes nothing. */
    void Add(juce::Component& component);

    /** Deletes every component still there, the newest first, each taken out of its parent before it goes. One
        that a deletion made on the way (a script called from a destructor) goes too. */
    void DeleteAll();

    /** How many of them are still there. */
    int GetNumLive() const;

private:
    std::vector<juce::Component::SafePointer<juce::Component>> components_;
};

/** Gives `component`, which a script running on `L` has just made, to the Lua component the script runs for (the
    state's current component, else its main one), which deletes it when it is destroyed. Without either it is
    left to whoever deletes it, as before the state had a component. */
void AdoptScriptMadeComponent(lua_State* L, juce::Component& component);

/** A watch for a Lua value that refers to `component`: it reports the component deleted once it is. */
std::unique_ptr<LuaIntf::ObjectWatch> WatchComponent(juce::Component& component);

/** Adopts `component` as AdoptScriptMadeComponent and returns the Lua value for it: a reference that refuses every
    call once the component has been deleted. */
template <class T>
LuaIntf::Watched<T> ScriptMadeValue(lua_State* L, std::unique_ptr<T> component)
{
    T& made = *component.release();
    AdoptScriptMadeComponent(L, made);
    return {&made, WatchComponent(made)};
}

} // namespace orx
