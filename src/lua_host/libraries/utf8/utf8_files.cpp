/*
 * Gives Lua scripts file and folder operations by calling the system directly with sanitised
 * paths. Opened files become handles of Lua's own io library, so its read, write and close methods
 * work on them. Open, Remove and Rename report failures through PushFailure, while the others
 * answer in their own ways: no value, false, an error number or a raised Lua error.
 */
#include "lua_host/libraries/utf8/utf8_functions.h"

#include "core/standalone_flag.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx::utf8
{

std::FILE** PushFileHandle(lua_State* L)
{
    // The slot is empty until the caller fills it, and the io library treats an empty slot as a
    // closed file. A failed open therefore leaves a handle that can be collected without closing
    // anything. Allocation errors are raised here, before there is a file to leak.
    auto** slot = static_cast<std::FILE**>(lua_newuserdata(L, sizeof(std::FILE*)));
    *slot = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    // The environment is set per handle, because the io library looks up __close there both on an
    // explicit close and on collection.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setfenv(L, -2);
    return slot;
}

int Open(lua_State* L)
{
    const std::string path = CheckText(L, 1);
    const std::string mode = OptionalText(L, 2, "r");
    std::FILE** slot = PushFileHandle(L);
    *slot = std::fopen(path.c_str(), mode.c_str());
    if (*slot == nullptr)
        return PushFailure(L, path, errno);
    return 1;
}

int CloseFile(lua_State* L)
{
    return CloseHandle(L, [](std::FILE* file) { return std::fclose(file); });
}

int Remove(lua_State* L)
{
    const std::string path = CheckText(L, 1);
    if (std::remove(path.c_str()) != 0)
        return PushFailure(L, path, errno);
    lua_pushboolean(L, 1);
    return 1;
}

int Rename(lua_State* L)
{
    const std::string from = CheckText(L, 1);
    const std::string to = CheckText(L, 2);
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return PushFailure(L, from, errno);
    lua_pushboolean(L, 1);
    return 1;
}

namespace
{

// Pipes, sockets and block devices are "unknown". Symbolic links do not show up as such, since
// Stat follows them.
const char* TypeName(unsigned mode)
{
    if (S_ISREG(mode))
        return "regular";
    if (S_ISDIR(mode))
        return "directory";
    if (S_ISCHR(mode))
        return "character special";
    return "unknown";
}

void SetNumber(lua_State* L, const char* key, double value)
{
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

} // namespace

int Stat(lua_State* L)
{
    const std::string path = CheckText(L, 1);
    struct statx info
    {};
    // Flags of 0 make statx follow symbolic links, so the values describe the target. Failure
    // gives the script no value and no error text.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return 0;
    lua_createtable(L, 0, 5);
    lua_pushstring(L, TypeName(info.stx_mode));
    lua_setfield(L, -2, "type");
    // The full size: a double holds every file size exactly up to 2^53 bytes.
    SetNumber(L, "size", static_cast<double>(info.stx_size));
    SetNumber(L, "accesTime", static_cast<double>(info.stx_atime.tv_sec));
    SetNumber(L, "modificationTime", static_cast<double>(info.stx_mtime.tv_sec));
    // Not every file system records a birth time, and the mask tells whether this one did.
    // Otherwise the time of the last status change stands in.
    const bool born = (info.stx_mask & STATX_BTIME) != 0;
    SetNumber(L, "creationTime", static_cast<double>(born ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec));
    return 1;
}

int Dir(lua_State* L)
{
    std::string path = OptionalText(L, 1, "./");
    if (path.empty())
        path = "./";
    // The closing slash lets entry names be appended directly below: "docs" becomes "docs/", which
    // is also the root the script sees.
    if (path.back() != '/')
        path += '/';

    lua_newtable(L); // files
    PushText(L, path);
    lua_setfield(L, -2, "root");
    lua_newtable(L); // folders
    PushText(L, path);
    lua_setfield(L, -2, "root");

    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
    {
        // Both tables are still returned, holding only their root, with the error number as a
        // third value.
        lua_pushinteger(L, errno);
        return 3;
    }
    int files = 0;
    int folders = 0;
    // Entries are numbered in the order readdir gives them, which is not sorted.
    while (const dirent* entry = readdir(folder))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Some file systems leave the type unknown, so it is then asked for separately. lstat
        // keeps the two ways in agreement: a symbolic link to a folder is listed among the files.
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info
            {};
            isFolder = lstat((path + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        // With the name on top, the folders table is at -2 and the files table at -3.
        PushText(L, name);
        if (isFolder)
            lua_rawseti(L, -2, ++folders);
        else
            lua_rawseti(L, -3, ++files);
    }
    closedir(folder);
    return 2;
}

int Mkdir(lua_State* L)
{
    const std::string path = CheckText(L, 1);
    // The process's umask reduces the mode. Only the last folder of the path is created, so a
    // missing parent gives false, as does a folder that already exists.
    lua_pushboolean(L, ::mkdir(path.c_str(), 0777) == 0);
    return 1;
}

// Both failures raise a Lua error instead of returning a value, so a script that wants to go on
// must use pcall.
int Chdir(lua_State* L)
{
    const std::string path = CheckText(L, 1);
    // The working folder is the whole process's: in a plug-in, its host's.
    if (!Voltarium::IsStandaloneFlagSet())
        return luaL_error(L, "Can't change directory to %s: a plug-in changes no working folder of its host.",
                          path.c_str());
    if (::chdir(path.c_str()) != 0)
        return luaL_error(L, "Can't change directory to %s.", path.c_str());
    return 0;
}

int Pwd(lua_State* L)
{
    char folder[PATH_MAX];
    // This fails when the working folder has been deleted or its path does not fit the buffer; the
    // script then gets no value.
    if (::getcwd(folder, sizeof(folder)) == nullptr)
        return 0;
    PushText(L, folder);
    return 1;
}

} // namespace orx::utf8
