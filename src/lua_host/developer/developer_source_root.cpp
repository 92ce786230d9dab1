/*
 * Runs an embedded Lua script that puts a source tree's script folders in front of package.path,
 * so they win over the installed ones while the old entries stay as a fallback. The script needs
 * the global PRODUCT_DIRECTORY and opens two known files of the tree as a test before it changes
 * package.path, DEV_ROOT or PRODUCT_ROOT; a false result therefore leaves these as they were.
 */
#include "lua_host/developer/developer_source_root.h"

#include "lua_host/chunks/code_loading.h"

namespace orx::developer
{
namespace
{

// Receives the source root as its argument.
constexpr const char* kChunk = R"lua(
local devRoot = ...
if not PRODUCT_DIRECTORY then return false end
local unixStyle = devRoot:find('/', 1, true) ~= nil
devRoot = devRoot:gsub('\\', '/')
if devRoot == '' then return false end

local appInfo = devRoot .. '/products/' .. PRODUCT_DIRECTORY .. '/lua/shared/app_info.lua'
local platformScript = devRoot .. '/src/lua_common/platform.lua'

local shared = rawget(_G, 'LUA_SRC_SOURCE_PATHS')
if shared == nil or shared == '' then
  shared = 'src/lua_common/?.lua;'
  io.stderr:write('Missing LUA_SRC_SOURCE_PATHS global variable. Using ', shared, ' instead.')
end
local prefix = devRoot .. '/'
shared = prefix .. shared:gsub(';([^;])', function(c) return ';' .. prefix .. c end)

local prodRoot = devRoot .. '/products/' .. PRODUCT_DIRECTORY .. '/lua'
local paths = { prodRoot .. '/?.lua;', prodRoot .. '/gui/?.lua;', prodRoot .. '/synth/?.lua;',
                prodRoot .. '/shared/?.lua;', shared }
local productRoot = devRoot .. '/products/' .. PRODUCT_DIRECTORY

local function convert(p)
  if package.config:sub(1, 1) == '\\' then
    p = p:gsub('/', '\\')
    if unixStyle then p = 'Z:' .. p end
  end
  return p
end
appInfo, platformScript = convert(appInfo), convert(platformScript)
local search = {}
for i, p in ipairs(paths) do
  if package.config:sub(1, 1) == '\\' then
    p = p:gsub('/', '\\')
    if unixStyle then p = p:gsub('([^;]+)', 'Z:%1') end
  end
  search[i] = p
end

local f = io.open(appInfo, 'r')
if not f then return false end
f:close()
f = io.open(platformScript, 'r')
if not f then print('yoopsi') return false end
f:close()

package.path = table.concat(search) .. package.path
DEV_ROOT = convert(devRoot)
PRODUCT_ROOT = convert(productRoot)
return true
)lua";

} // namespace

bool RunDeveloperSourceRootChunk(lua_State* L, const std::string& devRoot)
{
    // The height is taken first so that the stack can be restored on each path below.
    const int top = lua_gettop(L);
    bool loaded = false;
    if (LoadTextChunk(L, kChunk, std::char_traits<char>::length(kChunk), "=developer source root") == 0)
    {
        // The root travels as an argument rather than as script text, so backslashes and quotes in
        // it need no escaping.
        lua_pushlstring(L, devRoot.data(), devRoot.size());
        loaded = lua_pcall(L, 1, 1, 0) == 0 && lua_toboolean(L, -1) != 0;
    }
    // Drops whatever is left, be it the chunk's result or an error message; callers learn of a
    // failure through the return value alone.
    lua_settop(L, top);
    return loaded;
}

} // namespace orx::developer
