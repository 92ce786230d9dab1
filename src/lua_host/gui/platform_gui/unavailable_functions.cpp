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
    // Modal windows, dialogs, message boxes and the save dialog.
    "createModalWindow",
    "closeModalWindow",
    "showModalDialog",
    "closeModalDialog",
    "setWindowSizeLegacy",
    "startDraggingWindow",
    "showYesNoBox",
    "showOkCancelBox",
    "showMessageBox",
    "showSaveDialog",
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
