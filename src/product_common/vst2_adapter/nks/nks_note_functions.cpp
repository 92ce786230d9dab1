/*
 * Turns the Lua arguments of the note functions into records for the host. The list function walks
 * its 128 entries and sends colour, key type and name of each note in that order, with colour and
 * key type looked up in the name tables and sent as one-byte indices. Checking and sending
 * alternate, so an entry with a good colour and a bad key type has sent its colour when the error
 * is raised.
 */
#include "product_common/vst2_adapter/nks/nks_note_functions.h"

#include "product_common/vst2_adapter/nks/nks_records.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace orx::nks
{
namespace
{

constexpr int kNoteCount = 128;
constexpr int kListArgument = 1;

/** The low 8 bits of the number taken as an integer (truncated); 0 for a value no integer holds. */
std::uint8_t LowByte(lua_Number number)
{
    if (!std::isfinite(number))
    {
        return 0;
    }
    // Reducing before the cast keeps huge numbers within what the cast can hold. fmod keeps the
    // sign, so negative results need 256 added: 300.7 becomes 44, and -1 becomes 255.
    double wrapped = std::fmod(std::trunc(number), 256.0);
    if (wrapped < 0.0)
    {
        wrapped += 256.0;
    }
    return static_cast<std::uint8_t>(wrapped);
}

/** The index of the name at `index` in `names`; raises an argument error naming the note otherwise. */
template <std::size_t N>
std::uint8_t CheckName(lua_State* L, int index, const std::array<const char*, N>& names, const char* what, int note)
{
    std::size_t length = 0;
    // The type test comes first because lua_tolstring would also accept a number; here a number is
    // refused like any other non-string.
    const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
    if (text != nullptr)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            // Comparing by length makes the match exact: case counts, and a text with an embedded
            // zero equals no name.
            if (std::string_view(text, length) == names[i])
            {
                return static_cast<std::uint8_t>(i);
            }
        }
    }
    const char* shown = text != nullptr ? text : luaL_typename(L, index);
    // luaL_argerror does not return; the cast only gives this path a value of the right type.
    return static_cast<std::uint8_t>(luaL_argerror(
        L, kListArgument, lua_pushfstring(L, "invalid option '%s' for the %s of note %d", shown, what, note)));
}

} // namespace

int SetNksNoteInfo(lua_State* L, const NksRecordSender* sender)
{
    if (sender == nullptr)
    {
        return 0;
    }
    if (lua_type(L, kListArgument) != LUA_TTABLE)
    {
        return luaL_argerror(L, kListArgument, "expected table as first argument of setNKSNoteInfo");
    }
    if (lua_objlen(L, kListArgument) != kNoteCount)
    {
        return luaL_argerror(L, kListArgument, "note color list must have 128 entries in setNKSNoteInfo");
    }
    for (int note = 0; note < kNoteCount; ++note)
    {
        const auto noteByte = static_cast<std::uint8_t>(note);
        lua_rawgeti(L, kListArgument, note + 1);
        if (lua_type(L, -1) != LUA_TTABLE)
        {
            return luaL_argerror(L, kListArgument,
                                 lua_pushfstring(L, "the entry of note %d is a %s, not a table", note, luaL_typename(L, -1)));
        }
        // The entry's absolute index. Fields are pushed just above it and dropped by lua_settop,
        // so the stack does not grow over the 128 rounds.
        const int entry = lua_gettop(L);

        lua_rawgeti(L, entry, 1);
        sender->SendNoteColour(noteByte, CheckName(L, entry + 1, kColourNames, "colour", note));
        lua_settop(L, entry);

        lua_rawgeti(L, entry, 2);
        sender->SendNoteKeyType(noteByte, CheckName(L, entry + 1, kKeyTypeNames, "key type", note));
        lua_settop(L, entry);

        // Numbers become their text; anything else that is not a string names the note with nothing.
        lua_rawgeti(L, entry, 3);
        std::size_t length = 0;
        const int type = lua_type(L, -1);
        // A number is converted in its stack slot, not in the script's table. The text belongs to
        // Lua, so it is sent before the slot is dropped.
        const char* name = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tolstring(L, -1, &length) : nullptr;
        sender->SendNoteName(noteByte, name != nullptr ? std::string_view(name, length) : std::string_view());
        lua_settop(L, entry - 1);
    }
    return 0;
}

int SetNksNotePressed(lua_State* L, const NksRecordSender* sender)
{
    if (sender == nullptr)
    {
        return 0;
    }
    const lua_Number note = luaL_checknumber(L, 1);
    // A missing second argument counts as not pressed, while a first argument that is no number
    // has already raised an error.
    sender->SendNotePressed(LowByte(note), lua_toboolean(L, 2) != 0);
    return 0;
}

} // namespace orx::nks
