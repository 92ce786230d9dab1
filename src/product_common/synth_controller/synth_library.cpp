/*
 * Lets Lua scripts drive and question one synth instance through a table of C functions. A binding
 * reads its arguments from the Lua stack, finds its SynthInstance through the state's owner and
 * forwards the call, pushing results back where there are any. The bindings keep no state of their
 * own: parameters, slots, the MIDI ring and the output values live in the instance, whose
 * script-side calls count on the Lua lock being held. Engine requests take a longer path: the code
 * is checked against a short list, the arguments become raw pointers, and the call runs behind a
 * barrier that stops C++ exceptions from reaching Lua.
 */
#include "product_common/synth_controller/synth_library.h"

#include <cstdio>
#include <exception>
#include <string>

#include "lua_host/state/lua_state.h"
#include "engine_interface/orx_dsp_interface.h"
#include "engine_interface/lua_table_argument.h"
#include "engine_interface/orx_parameter_controller_interface.h"
#include "product_common/synth_controller/midi_map_lua.h"
#include "product_common/synth_controller/synth_instance.h"
#include "platform/os/os_log.h"

namespace
{

SynthInstance& Instance(lua_State* L)
{
    // The cast is unchecked, so the owner registered for this state must really be a
    // SynthInstance.
    auto* instance = static_cast<SynthInstance*>(GetLuaStateOwner(L));
    // luaL_error does not return, so the dereference below is reached only with a valid pointer.
    if (instance == nullptr)
        luaL_error(L, "synth: this Lua state has no synth controller");
    return *instance;
}

// Lua index from 1 to native index from 0; an index of 0 acts as 1.
std::uint64_t NativeIndex(lua_Integer index)
{
    // 5 becomes 4 and 1 becomes 0. The test comes before the cast because a negative number cast
    // to unsigned would wrap to a huge index.
    return index > 0 ? static_cast<std::uint64_t>(index - 1) : 0;
}

int RefreshParameters(lua_State* L)
{
    SynthInstance& s = Instance(L);
    const lua_Integer first = luaL_optinteger(L, 1, 1);
    const lua_Integer last = luaL_optinteger(L, 2, static_cast<lua_Integer>(s.ParameterCount()));
    // Scripts give an inclusive range from 1, the instance takes a half-open one from 0, so only
    // the first bound moves: 3 to 5 becomes [2, 5), native indexes 2, 3 and 4. An empty or
    // reversed range does nothing, which also covers an instance without parameters, where the
    // default range is 1 to 0.
    if (first >= 1 && last >= first)
        s.RefreshParameters(static_cast<std::uint64_t>(first - 1), static_cast<std::uint64_t>(last));
    return 0;
}

int Timestamp(lua_State* L)
{
    lua_pushnumber(L, orx::GetTimeInSeconds());
    return 1;
}

int Reset(lua_State* L)
{
    Instance(L).RequestReset();
    return 0;
}

int GetParameter(lua_State* L)
{
    // The index is the last argument, so both synth.getParameter(i) and synth:getParameter(i)
    // work. With no argument, position 1 is checked and raises the usual Lua argument error.
    const lua_Integer index = luaL_checkinteger(L, lua_gettop(L) > 0 ? lua_gettop(L) : 1);
    float value = 0.0f;
    // Negative indexes are refused here because NativeIndex would turn them into the first
    // parameter. An index beyond the count fails in the instance and gives nil as well, not an
    // error.
    if (index < 0 || !Instance(L).GetScriptParameter(NativeIndex(index), value))
        lua_pushnil(L);
    else
        lua_pushnumber(L, value);
    return 1;
}

int GetAllParameters(lua_State* L)
{
    SynthInstance& s = Instance(L);
    lua_createtable(L, static_cast<int>(s.ParameterCount()), 0);
    for (std::uint64_t i = 0; i < s.ParameterCount(); ++i)
    {
        // Starts at 0 so that a failed read still stores a number and the table has no holes.
        float value = 0.0f;
        s.GetScriptParameter(i, value);
        lua_pushnumber(L, value);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int SetParameter(lua_State* L)
{
    const lua_Integer index = luaL_checkinteger(L, 1);
    const auto value = static_cast<float>(luaL_checknumber(L, 2));
    // A missing third argument reads as false, so the value then takes the non-immediate path.
    Instance(L).SetScriptParameter(NativeIndex(index), value, lua_toboolean(L, 3) != 0);
    return 0;
}

int SetParameterWithoutAutomation(lua_State* L)
{
    SynthInstance& s = Instance(L);
    const lua_Integer index = luaL_checkinteger(L, 1);
    const auto value = static_cast<float>(luaL_checknumber(L, 2));
    if (s.Parameters() == nullptr)
        return 0;
    // Notifications stay suppressed until this guard leaves scope, so it must outlive the set
    // call. The arguments are checked before it exists, so a Lua argument error cannot jump past
    // its destructor.
    OrxParameterControllerInterface::SuppressNotifications quiet(*s.Parameters());
    s.SetScriptParameter(NativeIndex(index), value, lua_toboolean(L, 3) != 0);
    return 0;
}

int BeginParameterChange(lua_State* L)
{
    SynthInstance& s = Instance(L);
    const lua_Integer index = luaL_checkinteger(L, 1);
    if (index >= 0 && static_cast<std::uint64_t>(index) < s.ManagedCount())
        s.Parameters()->BeginParameterChange(static_cast<std::uint64_t>(index));
    return 0;
}

int EndParameterChange(lua_State* L)
{
    SynthInstance& s = Instance(L);
    const lua_Integer index = lua_tointeger(L, 1);
    if (index >= 0 && static_cast<std::uint64_t>(index) < s.ManagedCount())
        s.Parameters()->EndParameterChange(static_cast<std::uint64_t>(index));
    return 0;
}

int GetDspAtomicSlot(lua_State* L)
{
    float value = 0.0f;
    // Slots count from 0, unlike parameters. A wrong argument count, a non-number (even a numeric
    // string) or a slot out of range gives 0 instead of an error, so a script cannot tell these
    // from a slot that holds 0.
    if (lua_gettop(L) == 1 && lua_type(L, 1) == LUA_TNUMBER)
    {
        const lua_Integer slot = lua_tointeger(L, 1);
        if (slot >= 0 && slot < static_cast<lua_Integer>(DspAtomicSlots::kCount))
            value = Instance(L).Slots().Get(static_cast<std::size_t>(slot));
    }
    lua_settop(L, 0);
    lua_pushnumber(L, value);
    return 1;
}

int SetDspAtomicSlot(lua_State* L)
{
    // Anything but exactly two arguments with a numeric slot is ignored silently. The value itself
    // is not type-checked: lua_tonumber turns something that is not a number into 0.
    if (lua_gettop(L) != 2 || lua_type(L, 1) != LUA_TNUMBER)
        return 0;
    const lua_Integer slot = lua_tointeger(L, 1);
    if (slot >= 0 && slot < static_cast<lua_Integer>(DspAtomicSlots::kCount))
        Instance(L).Slots().Set(static_cast<std::size_t>(slot), static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

std::uint32_t Byte(lua_State* L, int arg)
{
    // Keeps the low eight bits instead of rejecting a value out of range: 300 becomes 44 and -1
    // becomes 255. Without the mask, a large value would spill into the neighbouring bytes of the
    // packed message.
    return static_cast<std::uint32_t>(luaL_checkinteger(L, arg)) & 0xFFu;
}

int InjectMidi(lua_State* L)
{
    InjectedMidiRing& ring = Instance(L).Ring();
    // Arguments come in groups of four: three message bytes and a time. An incomplete last group
    // is dropped by the integer division, so 7 arguments inject one message.
    const int groups = lua_gettop(L) / 4;
    for (int g = 0; g < groups; ++g)
    {
        const int a = g * 4 + 1;
        // The status byte sits lowest. Note-on 0x90 with key 60 and velocity 100 packs to
        // 0x643C90.
        const std::uint32_t message = Byte(L, a) | (Byte(L, a + 1) << 8) | (Byte(L, a + 2) << 16);
        // Groups are pushed as they are read, so a bad argument in a later group raises an error
        // with the earlier messages already in the ring.
        ring.Push(message, luaL_checknumber(L, a + 3), 0.0f);
    }
    return 0;
}

int InjectMidiSpecial(lua_State* L)
{
    InjectedMidiRing& ring = Instance(L).Ring();
    const int groups = lua_gettop(L) / 4;
    for (int g = 0; g < groups; ++g)
    {
        const int a = g * 4 + 1;
        // The status is fixed at 0xF0 and the script supplies only the two data bytes: 1 and 2
        // pack to 0x0201F0.
        const std::uint32_t message = 0xF0u | (Byte(L, a) << 8) | (Byte(L, a + 1) << 16);
        const auto extra = static_cast<float>(luaL_checknumber(L, a + 2));
        // The time passes through float, so it keeps only single precision here, while InjectMidi
        // passes its time on as a full double. The script gives the extra value before the time,
        // but Push takes them the other way round.
        const auto time = static_cast<double>(static_cast<float>(luaL_checknumber(L, a + 3)));
        ring.Push(message, time, extra);
    }
    return 0;
}

int SkipInjectedMidi(lua_State* L)
{
    InjectedMidiRing& ring = Instance(L).Ring();
    // The order matters: the message follows the skip request in the ring and is pushed only if
    // that request was accepted. It packs to 0x7BB0, controller 123 with value 0 on the first MIDI
    // channel.
    if (ring.PushSkip())
        ring.Push(0xB0u | (123u << 8), 0.0, 0.0f); // All Notes Off, already due
    return 0;
}

int GetSamplingRate(lua_State* L)
{
    lua_pushnumber(L, Instance(L).SampleRate());
    return 1;
}

int IsInSafeContext(lua_State* L)
{
    lua_pushboolean(L, Instance(L).IsInSafeContext());
    return 1;
}

int EnableMidiLinks(lua_State* L)
{
    PushMidiMapController(L, Instance(L));
    return 0;
}

int GetSynthOutputFloat(lua_State* L)
{
    SynthInstance& s = Instance(L);
    const lua_Integer index = luaL_checkinteger(L, 1);
    const auto count = static_cast<lua_Integer>(s.OutputValueCount());
    // Unlike getParameter, a bad index is an error. With no output values the count is 0 and every
    // index fails.
    if (index < 1 || index > count)
        return luaL_error(L, "Bad synth state index: %d, should be between 1 and %d", static_cast<int>(index),
                          static_cast<int>(count));
    // Reading consumes the changed flag, so a second reader that relies on outputFloatsChanged can
    // miss this change.
    lua_pushnumber(L, s.TakeOutputValue(static_cast<std::uint64_t>(index - 1)));
    return 1;
}

int OutputFloatsChanged(lua_State* L)
{
    lua_pushboolean(L, Instance(L).OutputValuesChanged());
    return 1;
}

int GetAllOutputFloats(lua_State* L)
{
    SynthInstance& s = Instance(L);
    // A table passed as the last argument is filled in place and returned, which spares a polling
    // script a new table per call. Entries beyond the output count are left as they were.
    if (!lua_istable(L, -1))
        lua_createtable(L, static_cast<int>(s.OutputValueCount()), 0);
    for (std::uint64_t i = 0; i < s.OutputValueCount(); ++i)
    {
        // Clears the changed flag of each value it copies, just as reading them singly does.
        lua_pushnumber(L, s.TakeOutputValue(i));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int DebugPrint(lua_State* L)
{
    std::string line;
    // Taken once before the loop, because the calls below push onto the same stack.
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i)
    {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        // The protected call keeps a failing __tostring from aborting the print. Result and error
        // message alike leave one value, so the single pop balances both branches. The pieces are
        // joined without a separator: "a" and 1 log as "a1".
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1))
            line += lua_tostring(L, -1);
        else
            line += "(tostring failed)";
        lua_pop(L, 1);
    }
    line += "\n";
    // The text goes in as an argument, not as the format, so a percent sign in a script's output
    // is printed literally.
    kx4::os::LogText("%s", line.c_str());
    return 0;
}

int SetSoftClipping(lua_State* L)
{
    Instance(L).SetSoftClipping(lua_toboolean(L, 1) != 0);
    return 0;
}

// Only the requests the scripts need: the running patch, loading a patch, the cable opacity.
int CheckScriptRequest(lua_State* L)
{
    const lua_Integer code = luaL_checkinteger(L, 1);
    if (code != OrxDSPInterface::kRequestPatchText && code != OrxDSPInterface::kRequestLoadPatch &&
        code != OrxDSPInterface::kRequestCableOpacity)
        return luaL_error(L, "synth: special request %d is not available to scripts", static_cast<int>(code));
    return static_cast<int>(code);
}

// Turns C++ exceptions into a log line, as they must not unwind through Lua's C frames. A missing
// engine and a caught exception both give 0, which the caller cannot tell from an engine result of
// 0.
int DoSpecialRequest(SynthInstance& s, int code, void* in, void* out)
{
    if (s.Engine() == nullptr)
        return 0;
    try
    {
        return s.Engine()->SpecialRequest(code, in, out);
    }
    catch (const std::exception& e)
    {
        kx4::os::LogText("Exception in OrxSynthController - DoSpecialRequest: %s\n", e.what());
    }
    catch (...)
    {
        kx4::os::LogText("Unknown exception in OrxSynthController - DoSpecialRequest\n");
    }
    return 0;
}

/** A registry reference to a table argument, dropped when the request returns (or unwinds). */
class TableReference
{
public:
    TableReference(lua_State* L, int index) : argument_{L, LUA_NOREF}
    {
        // luaL_ref pops what it stores, so a copy is pushed and the argument keeps its place on
        // the stack.
        lua_pushvalue(L, index);
        argument_.reference = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~TableReference() { luaL_unref(argument_.L, LUA_REGISTRYINDEX, argument_.reference); }
    // A copy would release the same registry reference twice, and the second release could free a
    // slot Lua has since given to another value.
    TableReference(const TableReference&) = delete;
    TableReference& operator=(const TableReference&) = delete;

    LuaTableArgument* Get() noexcept { return &argument_; }

private:
    LuaTableArgument argument_;
};

int SpecialRequest(lua_State* L)
{
    const int code = CheckScriptRequest(L);
    std::int64_t number = 0;
    const bool hasNumber = lua_type(L, 3) == LUA_TNUMBER;
    if (hasNumber)
        number = static_cast<std::int64_t>(lua_tointeger(L, 3));
    // Points to a local, so it is valid only during the request. Whatever the engine writes there
    // is not returned to the script.
    std::int64_t* extra = hasNumber ? &number : nullptr;

    if (lua_istable(L, 2))
    {
        // The registry reference keeps the table reachable for the whole request and is released
        // only after the result has been pushed.
        TableReference table(L, 2);
        lua_pushinteger(L, DoSpecialRequest(Instance(L), code, table.Get(), extra));
        return 1;
    }
    // Stays null for any other type, numbers included. A string is passed as Lua's own buffer,
    // which must not be written to and is valid only while the argument stays on the stack.
    void* in = nullptr;
    if (lua_islightuserdata(L, 2))
        in = lua_touserdata(L, 2);
    else if (lua_type(L, 2) == LUA_TSTRING)
        in = const_cast<char*>(lua_tostring(L, 2));
    lua_pushinteger(L, DoSpecialRequest(Instance(L), code, in, extra));
    return 1;
}

int SpecialRequestReturningString(lua_State* L)
{
    const int code = CheckScriptRequest(L);
    std::string input;
    const bool hasInput = lua_type(L, 2) == LUA_TSTRING;
    if (hasInput)
    {
        std::size_t length = 0;
        // Reading the length as well keeps zero bytes inside the input. The output is pushed by
        // length below for the same reason.
        const char* text = lua_tolstring(L, 2, &length);
        input.assign(text, length);
    }
    std::string output;
    // Here the engine gets pointers to std::string, not to characters as in SpecialRequest. No
    // input gives null, which differs from an empty string. The script receives the output text
    // first and the result code second.
    const int result = DoSpecialRequest(Instance(L), code, hasInput ? &input : nullptr, &output);
    lua_pushlstring(L, output.data(), output.size());
    lua_pushinteger(L, result);
    return 2;
}

// The same string and pointer rules as in SpecialRequest, for either argument position. A table is
// not accepted here and becomes null.
void* PointerArgument(lua_State* L, int arg)
{
    if (lua_islightuserdata(L, arg))
        return lua_touserdata(L, arg);
    if (lua_type(L, arg) == LUA_TSTRING)
        return const_cast<char*>(lua_tostring(L, arg));
    return nullptr;
}

int SpecialRequestWithPtrAndString(lua_State* L)
{
    const int code = CheckScriptRequest(L);
    lua_pushinteger(L, DoSpecialRequest(Instance(L), code, PointerArgument(L, 2), PointerArgument(L, 3)));
    return 1;
}

int GetLuaState(lua_State* L)
{
    // This is the calling state: inside a coroutine it is the coroutine's. The lock goes with it
    // so that native code receiving both can take the lock before using the state.
    lua_pushlightuserdata(L, L);
    lua_pushlightuserdata(L, Instance(L).LuaLock());
    return 2;
}

int DoSynthMonitor(lua_State* L)
{
    Instance(L).Idle();
    return 0;
}

int EnableAutomaticSynthMonitor(lua_State* L)
{
    Instance(L).SetAutomaticMonitor(true);
    return 0;
}

int DisableAutomaticSynthMonitor(lua_State* L)
{
    Instance(L).SetAutomaticMonitor(false);
    return 0;
}

int SetUseLegacyMeter(lua_State* L)
{
    // Arguments are ignored, so passing false selects the legacy meter too.
    Instance(L).UseLegacyMeter();
    return 0;
}

int TimeElapsedSinceLastProcess(lua_State* L)
{
    // In seconds on the same clock as synth.timestamp, so the two can be compared.
    lua_pushnumber(L, Instance(L).TimeSinceLastStep());
    return 1;
}

int WasLastProcessRealtime(lua_State* L)
{
    lua_pushboolean(L, Instance(L).WasLastStepRealtime());
    return 1;
}

int IsSynthRunning(lua_State* L)
{
    lua_pushboolean(L, Instance(L).IsRunning());
    return 1;
}

// The strings are the names scripts call, so changing one breaks scripts while renaming the C++
// function does not. The null pair ends the list for luaL_register and must stay last.
const luaL_Reg kSynthFunctions[] = {
    {"refreshParameters", RefreshParameters},
    {"timestamp", Timestamp},
    {"reset", Reset},
    {"getParameter", GetParameter},
    {"getAllParameters", GetAllParameters},
    {"setParameter", SetParameter},
    {"setParameterWithoutAutomation", SetParameterWithoutAutomation},
    {"beginParameterChange", BeginParameterChange},
    {"endParameterChange", EndParameterChange},
    {"getDSPAtomicSlot", GetDspAtomicSlot},
    {"setDSPAtomicSlot", SetDspAtomicSlot},
    {"injectMIDI", InjectMidi},
    {"injectMIDISpecial", InjectMidiSpecial},
    {"skipInjectedMIDI", SkipInjectedMidi},
    {"getSamplingRate", GetSamplingRate},
    {"isInSafeContext", IsInSafeContext},
    {"enableMIDILinks", EnableMidiLinks},
    {"getSynthOutputFloat", GetSynthOutputFloat},
    {"outputFloatsChanged", OutputFloatsChanged},
    {"getAllOutputFloats", GetAllOutputFloats},
    {"debugPrint", DebugPrint},
    {"setSoftClipping", SetSoftClipping},
    {"specialRequest", SpecialRequest},
    {"specialRequestReturningString", SpecialRequestReturningString},
    {"specialRequestWithPtrAndString", SpecialRequestWithPtrAndString},
    {"getLuaState", GetLuaState},
    {"doSynthMonitor", DoSynthMonitor},
    {"enableAutomaticSynthMonitor", EnableAutomaticSynthMonitor},
    {"disableAutomaticSynthMonitor", DisableAutomaticSynthMonitor},
    {"setUseLegacyMeter", SetUseLegacyMeter},
    {"timeElapsedSinceLastProcess", TimeElapsedSinceLastProcess},
    {"wasLastProcessRealtime", WasLastProcessRealtime},
    {"isSynthRunning", IsSynthRunning},
    {nullptr, nullptr},
};

} // namespace

void RegisterSynthLibrary(lua_State* L, SynthInstance& instance)
{
    // Leaves the library table on the stack, hence index -2 once the count is pushed above it, and
    // the final pop to restore the caller's stack.
    luaL_register(L, "synth", kSynthFunctions);
    // A copy taken at registration: the field does not follow a later change of the count, so the
    // instance must know its parameters before this call.
    lua_pushinteger(L, static_cast<lua_Integer>(instance.ParameterCount()));
    lua_setfield(L, -2, "parameterCount");
    lua_pop(L, 1);
}
