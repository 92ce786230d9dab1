#pragma once

#include <lua.hpp>

class SynthInstance;

/** Registers the global table `synth`, the scripts' view of the instance: parameters (indexes from 1), the DSP
    atomic slots, MIDI injection, engine output values, the engine's special requests, the safe context and the
    controller's switches; sets `synth.parameterCount`. Call with the Lua lock held. */
void RegisterSynthLibrary(lua_State* L, SynthInstance& instance);
