#include "lua_host/libraries/patch_folder_library.h"

#include <juce_core/juce_core.h>

namespace orx
{
namespace
{

juce::File FolderArgument(lua_State* L)
{
    const juce::String path = juce::String::fromUTF8(luaL_checkstring(L, 1));
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

int ListFiles(lua_State* L)
{
    const juce::File folder = FolderArgument(L);
    const juce::String wildcard = juce::String::fromUTF8(luaL_optstring(L, 2, "*"));
    juce::StringArray names;
    if (folder != juce::File() && folder.isDirectory())
    {
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, wildcard, juce::File::findFiles))
            names.add(entry.getFile().getFileName());
    }
    names.sortNatural();
    lua_createtable(L, names.size(), 0);
    for (int i = 0; i < names.size(); ++i)
    {
        lua_pushstring(L, names[i].toRawUTF8());
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int CreateFolder(lua_State* L)
{
    const juce::File folder = FolderArgument(L);
    if (folder == juce::File())
    {
        lua_pushnil(L);
        lua_pushstring(L, "the folder's path is not absolute");
        return 2;
    }
    const juce::Result result = folder.createDirectory();
    if (result.failed())
    {
        lua_pushnil(L);
        lua_pushstring(L, result.getErrorMessage().toRawUTF8());
        return 2;
    }
    lua_pushboolean(L, 1);
    return 1;
}

const luaL_Reg kPatchFolderFunctions[] = {
    {"listFiles", ListFiles},
    {"createFolder", CreateFolder},
    {nullptr, nullptr},
};

} // namespace

int OpenPatchFolderLibrary(lua_State* L)
{
    luaL_register(L, "orx", kPatchFolderFunctions);
    return 1;
}

} // namespace orx
