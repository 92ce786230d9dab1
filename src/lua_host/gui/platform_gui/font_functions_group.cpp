/*
 * Lists the font and text measuring functions under the names scripts call, and hands them out as
 * a span over a table that lives as long as the program.
 */
#include "lua_host/gui/fonts/font_functions.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"

namespace orx::platform_gui
{
namespace
{

constexpr luaL_Reg kFontFunctions[] = {
    {"createFont", CreateFont},
    {"createFontInPoints", CreateFontInPoints},
    {"copyFontWithPoints", CopyFontWithPoints},
    {"copyFontWithUnderline", CopyFontWithUnderline},
    {"getFontSizeInPoints", GetFontSizeInPoints},
    {"measureText", MeasureText},
};

} // namespace

std::span<const luaL_Reg> FontFunctions()
{
    return kFontFunctions;
}

} // namespace orx::platform_gui
