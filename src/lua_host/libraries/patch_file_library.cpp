#include "lua_host/libraries/patch_file_library.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orx
{
namespace patch_files
{
namespace
{

std::string ErrorText(int error)
{
    char buffer[256];
    // The GNU variant answers a pointer that need not be the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

int Failed(lua_State* L, const std::string& why)
{
    lua_pushnil(L);
    lua_pushstring(L, why.c_str());
    return 2;
}

int Succeeded(lua_State* L)
{
    lua_pushboolean(L, 1);
    return 1;
}

/** The path argument, or null when it is not absolute. */
const char* AbsolutePath(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    return path[0] == '/' ? path : nullptr;
}

std::string Id(const struct stat& info)
{
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

int FileInfo(lua_State* L)
{
    const char* path = AbsolutePath(L);
    if (path == nullptr)
        return Failed(L, "the path is not absolute");
    struct stat entry{};
    if (lstat(path, &entry) != 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
        {
            lua_pushnil(L);
            return 1;
        }
        return Failed(L, ErrorText(errno));
    }
    lua_createtable(L, 0, 3);
    lua_pushstring(L, Id(entry).c_str());
    lua_setfield(L, -2, "entry");
    struct stat target{};
    if (stat(path, &target) != 0)
    {
        lua_pushstring(L, "other");
        lua_setfield(L, -2, "kind");
        return 1;
    }
    lua_pushstring(L, Id(target).c_str());
    lua_setfield(L, -2, "id");
    lua_pushstring(L, S_ISREG(target.st_mode) ? "file" : S_ISDIR(target.st_mode) ? "folder" : "other");
    lua_setfield(L, -2, "kind");
    return 1;
}

int SyncToDisk(lua_State* L)
{
    const char* path = AbsolutePath(L);
    if (path == nullptr)
        return Failed(L, "the path is not absolute");
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return Failed(L, ErrorText(errno));
    // A file system that keeps nothing to flush (EINVAL) has nothing more to write.
    const int error = fsync(descriptor) == 0 || errno == EINVAL ? 0 : errno;
    close(descriptor);
    return error == 0 ? Succeeded(L) : Failed(L, ErrorText(error));
}

int WriteFile(lua_State* L)
{
    const char* path = AbsolutePath(L);
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    if (path == nullptr)
        return Failed(L, "the path is not absolute");
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0)
        return Failed(L, ErrorText(errno));
    int error = 0;
    for (std::size_t done = 0; done < length && error == 0;)
    {
        const ssize_t written = write(descriptor, text + done, length - done);
        if (written >= 0)
            done += static_cast<std::size_t>(written);
        else if (errno != EINTR)
            error = errno;
    }
    // A full disk or a quota may only show at the close.
    if (close(descriptor) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error == 0 ? Succeeded(L) : Failed(L, ErrorText(error));
}

int RenameFile(lua_State* L)
{
    const char* from = AbsolutePath(L);
    const char* to = luaL_checkstring(L, 2);
    if (from == nullptr || to[0] != '/')
        return Failed(L, "the path is not absolute");
    return rename(from, to) == 0 ? Succeeded(L) : Failed(L, ErrorText(errno));
}

int RemoveFile(lua_State* L)
{
    const char* path = AbsolutePath(L);
    if (path == nullptr)
        return Failed(L, "the path is not absolute");
    return unlink(path) == 0 ? Succeeded(L) : Failed(L, ErrorText(errno));
}

const luaL_Reg kPatchFileFunctions[] = {
    {"fileInfo", FileInfo},
    {"syncToDisk", SyncToDisk},
    {"writeFile", WriteFile},
    {"renameFile", RenameFile},
    {"removeFile", RemoveFile},
    {nullptr, nullptr},
};

} // namespace
} // namespace patch_files

void AddPatchFileFunctions(lua_State* L)
{
    luaL_register(L, "orx", patch_files::kPatchFileFunctions);
    lua_pop(L, 1);
}

} // namespace orx
