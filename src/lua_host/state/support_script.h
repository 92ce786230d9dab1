#pragma once

#include <string>

#include <lua.hpp>

namespace orx
{

// Loads and runs the product's support script. Each "$(NAME)" in the path is replaced by os.getenv(NAME) (the
// utf8 library's, so known folders first), or kept when that has no value. The path with every ".lua" turned into
// ".lbin" is tried first (a precompiled chunk), then the path itself. The folder of the file found becomes the
// state's installation folder, from which precompiled modules may load. The path reaches Lua as a value. Returns
// whether the script ran; errors are dropped.
bool RunSupportScript(lua_State* L, const std::string& supportPath);

// The precompiled form of the support script that RunSupportScript tries first: every ".lua" of the path turned
// into ".lbin".
std::string PrecompiledSupportPath(const std::string& supportPath);

// The path RunSupportScript looks for, each "$(NAME)" replaced as it does it; the path itself if the state cannot
// expand it. For messages that must name the real place searched.
std::string ExpandSupportPath(lua_State* L, const std::string& supportPath);

} // namespace orx
