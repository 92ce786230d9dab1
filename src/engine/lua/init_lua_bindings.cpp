// The engine's Lua API is installed here; until its bindings exist, a state gets nothing from the engine.

#include "engine/synth.h"

namespace Voltarium
{

void InitLuaBindings(lua_State*, Synth&) {}

} // namespace Voltarium
