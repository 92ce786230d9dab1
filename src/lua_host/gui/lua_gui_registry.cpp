#include "lua_host/gui/lua_gui_registry.h"
