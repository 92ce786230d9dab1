#include "lua_host/gui/values/font_bitmap_registration.h"

namespace orx
{

void RegisterFontAndBitmapValues(lua_State*) {}
void RegisterTextWidthAndPlatformImage(lua_State*, const char*) {}

} // namespace orx
