#include "lua_host/gui/platform_gui/platform_gui_functions.h"

#include <array>
#include <iterator>
#include <utility>

namespace orx::platform_gui
{
namespace
{

// Scripts that reach one of these get an error naming it rather than a nil call.
constexpr const char* kNames[] = {
    // Single-line text fields.
    "showTextField",
    "stopTextField",
    "cancelTextField",
    "getTextFieldOwner",
    "getTextFieldText",
    "setTextFieldFont",
    "setTextFieldColors",
    "setTextFieldHighlightColor",
    "setTextFieldCaretVisible",
    "setTextFieldReadOnly",
    "setTextFieldOrigin",
    "moveTextField",
    "moveTextFieldCaret",
    "setTextFieldCaretPosition",
    "selectAllTextField",
    "saveTextFieldEditState",
    "restoreTextFieldEditState",
    // Multi-line text fields.
    "showMultiLineTextField",
    "stopMultiLineTextField",
    "cancelMultiLineTextField",
    "getMultiLineTextFieldOwner",
    "getMultiLineTextFieldText",
    "setMultiLineTextFieldFont",
    "setMultiLineTextFieldColors",
    "setMultiLineTextFieldTextColor",
    "setMultiLineTextFieldReadOnly",
    "setMultiLineTextFieldOrigin",
    "setMultiLineTextFieldScrollPosition",
    "moveMultiLineTextField",
    "moveMultiLineTextFieldCaret",
    "setMultiLineTextFieldCaretPosition",
    "selectAllMultiLineTextField",
    "saveMultiLineTextFieldEditState",
    "restoreMultiLineTextFieldEditState",
};

template <std::size_t Index>
int Unavailable(lua_State* L)
{
    return luaL_error(L, "platformGUI.%s is not available in this build", kNames[Index]);
}

template <std::size_t... Index>
constexpr std::array<luaL_Reg, sizeof...(Index)> MakeFunctions(std::index_sequence<Index...>)
{
    return {{{kNames[Index], Unavailable<Index>}...}};
}

constexpr auto kFunctions = MakeFunctions(std::make_index_sequence<std::size(kNames)>());

} // namespace

std::span<const luaL_Reg> UnavailableFunctions()
{
    return kFunctions;
}

} // namespace orx::platform_gui
