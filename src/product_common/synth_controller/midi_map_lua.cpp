/*
 * Gives Lua scripts an object for editing an instance's MIDI links. PushMidiMapController enables
 * the links and stores the object as synth.midiMapController; its methods check their arguments,
 * translate channels and controls to the map's numbering and call the map. Bad arguments raise Lua
 * errors, which leave the function at once. The object holds a plain pointer, so the instance must
 * outlive its use by scripts.
 */
#include "product_common/synth_controller/midi_map_lua.h"

#include "product_common/synth_controller/synth_instance.h"

namespace
{

constexpr char kMetatable[] = "__ORX_LUA_MIDI_MAP_TYPE__";
constexpr char kControlError[] = "Expected a CC number between 0 and 127 or 'Channel Pressure', or 'Pitch Bend'.";

// The object holds its instance; the map is looked up on each call, so it is never held past the instance.
SynthInstance& InstanceOf(lua_State* L)
{
    // Raises a Lua error when argument 1 is not this object, for example after a call with a dot
    // instead of a colon.
    return **static_cast<SynthInstance**>(luaL_checkudata(L, 1, kMetatable));
}

MidiLinkMap& MapOf(lua_State* L)
{
    MidiLinkMap* map = InstanceOf(L).Links();
    // luaL_error does not return, so the dereference below is never reached with null.
    if (map == nullptr)
        luaL_error(L, "MIDI links are not enabled");
    return *map;
}

// `highest` is 127 where a link is made, 129 where a control is only named back.
int CheckControl(lua_State* L, int arg, int highest = 127)
{
    if (lua_type(L, arg) == LUA_TSTRING)
    {
        static const char* const names[] = {"Channel Pressure", "Pitch Bend", nullptr};
        // luaL_checkoption returns the name's position, so the names must stay in the order of the
        // constants: 0 gives 128 and 1 gives 129. A string such as "7" also lands here and is
        // refused as an unknown name.
        return MidiLinkMap::kChannelPressure + luaL_checkoption(L, arg, nullptr, names);
    }
    const lua_Integer control = luaL_checkinteger(L, arg);
    luaL_argcheck(L, control >= 0 && control <= highest, arg, kControlError);
    return static_cast<int>(control);
}

int CheckChannel(lua_State* L, int arg)
{
    if (lua_isnoneornil(L, arg))
        return MidiLinkMap::kAnyChannel;
    const bool ok = lua_type(L, arg) == LUA_TNUMBER && lua_tointeger(L, arg) >= 1 && lua_tointeger(L, arg) <= 16;
    luaL_argcheck(L, ok, arg, "Expected a MIDI channel between 1 and 16, or nil for the default channel");
    // Scripts count channels from 1 and the map from 0: channel 10 is stored as 9. A missing
    // channel became kAnyChannel above.
    return static_cast<int>(lua_tointeger(L, arg)) - 1;
}

int Add(lua_State* L)
{
    MidiLinkMap& map = MapOf(L);
    const int control = CheckControl(L, 2);
    const int channel = CheckChannel(L, 3);
    const auto parameter = static_cast<int>(luaL_checkinteger(L, 4));
    const bool isList = lua_type(L, 5) == LUA_TTABLE;
    // Anything but a table counts as empty, so the check below refuses it with the same message as
    // a list of the wrong size.
    const int count = isList ? static_cast<int>(lua_objlen(L, 5)) : 0;
    // Must come before the copy, because the buffer holds exactly kValueCount values.
    luaL_argcheck(L, count >= 1 && count <= MidiLinkMap::kValueCount, 5, "Expected list of 1 to 128 values");
    float values[MidiLinkMap::kValueCount];
    for (int i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, 5, i);
        // A bad entry ends the call before the map is touched, so an existing link keeps its
        // values.
        if (lua_type(L, -1) != LUA_TNUMBER)
            return luaL_error(L, "Expected number at index %d of value list", i);
        values[i - 1] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    if (!map.Add(control, channel, parameter, values, count))
        return luaL_error(L, "Internal error while creating new MIDI link");
    return 0;
}

int Remove(lua_State* L)
{
    MidiLinkMap& map = MapOf(L);
    const int control = CheckControl(L, 2);
    const int channel = CheckChannel(L, 3);
    map.Remove(control, channel, static_cast<int>(luaL_checkinteger(L, 4)));
    return 0;
}

int RemoveAll(lua_State* L)
{
    MapOf(L).RemoveAll();
    return 0;
}

int RemoveByParameter(lua_State* L)
{
    MapOf(L).RemoveByParameter(static_cast<int>(luaL_checkinteger(L, 2)));
    return 0;
}

int Compact(lua_State* L)
{
    // Goes through the instance, not straight to the map, because freeing links must not overlap
    // an audio-thread walk.
    InstanceOf(L).CompactMidiLinks();
    return 0;
}

int ControlIdFromString(lua_State* L)
{
    static const char* const names[] = {"Channel Pressure", "Pitch Bend", nullptr};
    // The name is argument 2, since the object itself is argument 1 in a method call.
    lua_pushinteger(L, MidiLinkMap::kChannelPressure + luaL_checkoption(L, 2, nullptr, names));
    return 1;
}

// Also answers SetEnabled and IsEnabled: the map stays enabled for the instance's life.
int CheckControlId(lua_State* L)
{
    // Called only for its type check on the object.
    InstanceOf(L);
    // Allows numbers up to 129, so 128 comes back as "Channel Pressure" and 7 as 7.
    const int control = CheckControl(L, 2, MidiLinkMap::kPitchBend);
    if (control == MidiLinkMap::kPitchBend)
        lua_pushliteral(L, "Pitch Bend");
    else if (control == MidiLinkMap::kChannelPressure)
        lua_pushliteral(L, "Channel Pressure");
    else
        lua_pushinteger(L, control);
    return 1;
}

const luaL_Reg kMethods[] = {
    {"Add", Add},
    {"RemoveAll", RemoveAll},
    {"Remove", Remove},
    {"RemoveByParameter", RemoveByParameter},
    {"Compact", Compact},
    {"ControlIdFromString", ControlIdFromString},
    {"CheckControlId", CheckControlId},
    {"SetEnabled", CheckControlId},
    {"IsEnabled", CheckControlId},
    {nullptr, nullptr},
};

} // namespace

void PushMidiMapController(lua_State* L, SynthInstance& instance)
{
    // Done before the synth table is looked up, so the links are enabled even when there is no
    // table to hold the object.
    if (instance.EnableMidiLinks() == nullptr)
        luaL_error(L, "Internal error while creating new MIDI link");
    lua_getglobal(L, "synth");
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    auto** object = static_cast<SynthInstance**>(lua_newuserdata(L, sizeof(SynthInstance*)));
    *object = &instance;
    // True only the first time in a Lua state; later calls find the metatable already filled and
    // reuse it.
    if (luaL_newmetatable(L, kMetatable))
    {
        luaL_register(L, nullptr, kMethods);
        lua_pushvalue(L, -1);
        // The metatable serves as its own __index, so method lookups on the object find the
        // functions registered in it.
        lua_setfield(L, -2, "__index");
    }
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "midiMapController");
    // The two sets above popped the metatable and the object, which leaves only the synth table to
    // remove.
    lua_pop(L, 1);
}
