#pragma once

#include <lua.hpp>

class SynthInstance;

/** Sets `synth.midiMapController` to a new Lua object for the instance's MIDI link map, making the map on first
    use. The object refers to the map without owning it. Call with the Lua lock held. */
void PushMidiMapController(lua_State* L, SynthInstance& instance);
