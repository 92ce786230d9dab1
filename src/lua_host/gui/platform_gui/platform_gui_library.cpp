#include "lua_host/gui/platform_gui/platform_gui_library.h"

#include "lua_host/gui/dialogs/dialog_functions.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"

#include <vector>

namespace orx
{

void RegisterPlatformGUILibrary(lua_State* L)
{
    using namespace platform_gui;
    std::vector<luaL_Reg> functions;
    for (const std::span<const luaL_Reg> group :
         {ReferenceRepaintTimerFunctions(), SizeScalingFunctions(), MouseCursorFunctions(), BitmapFunctions(),
          FontFunctions(), RawComponentFunctions(), SingleLineTextFieldFunctions(), MultiLineTextFieldFunctions(),
          ModalDialogFunctions(), ModalWindowFunctions(), MessageBoxFunctions()})
    {
        functions.insert(functions.end(), group.begin(), group.end());
    }
    functions.push_back({nullptr, nullptr});
    // One call, which extends a global table of that name when the scripts made one already.
    luaL_register(L, "platformGUI", functions.data());
    lua_pop(L, 1);
}

} // namespace orx
