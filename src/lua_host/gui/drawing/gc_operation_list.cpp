#include "lua_host/gui/drawing/gc_operation_list.h"

namespace orx
{

void DrawGCOperationList(lua_State*, juce::Graphics&) {}

} // namespace orx
