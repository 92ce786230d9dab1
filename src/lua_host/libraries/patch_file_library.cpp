#include "lua_host/libraries/patch_file_library.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
const char* AbsolutePath(lua_State* L, int index = 1)
{
    const char* path = luaL_checkstring(L, index);
    return path[0] == '/' ? path : nullptr;
}

std::string Id(const struct stat& info)
{
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

/** 0 when a save may replace the file: the user's rights allow writing it, and it is not one nobody may write
    (which a privileged user's rights would allow). Else why not. */
int MayReplace(const std::string& path, const struct stat& info)
{
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 ? 0 : EACCES;
}

/** The file that links at the path lead to, as a path: the path itself when it is no link. The file need not
    exist (a link to nothing leads to the file a save makes). 0, or why the links cannot be followed. */
int FollowLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat entry{};
        if (lstat(path.c_str(), &entry) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(entry.st_mode))
            return 0;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) == sizeof target)
            return ENAMETOOLONG;
        const std::string leadsTo(target, static_cast<std::size_t>(length));
        path = leadsTo[0] == '/' ? leadsTo : FolderOf(path) + "/" + leadsTo;
    }
    return ELOOP;
}

/** Makes the folder and its missing parents, by the path's bytes; `made` gets those made, outermost first. */
int MakeFolders(const std::string& folder, std::vector<std::string>& made)
{
    std::vector<std::string> missing;
    for (std::string path = folder;; path = FolderOf(path))
    {
        struct stat info{};
        if (stat(path.c_str(), &info) == 0)
        {
            if (!S_ISDIR(info.st_mode))
                return ENOTDIR;
            break;
        }
        if (errno != ENOENT || path == "/")
            return errno;
        missing.push_back(path);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        if (mkdir(it->c_str(), 0777) != 0)
        {
            struct stat info{};
            // Another program made it meanwhile.
            if (errno != EEXIST || stat(it->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return errno == EEXIST ? ENOTDIR : errno;
            continue;
        }
        made.push_back(*it);
    }
    return 0;
}

void PushPaths(lua_State* L, const std::vector<std::string>& paths)
{
    lua_createtable(L, static_cast<int>(paths.size()), 0);
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        lua_pushlstring(L, paths[i].data(), paths[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

/** A descriptor that closes itself. */
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

/** A new file in the folder under a hidden name no other file has, made without following a link; -1 when none
    can be made, with errno set. */
int MakeTemporary(int folder, std::string& name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        unsigned char random[12];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        name = ".saving-";
        for (const unsigned char byte : random)
            name += kLetters[byte % (sizeof kLetters - 1)];
        constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
        const int fd = openat(folder, name.c_str(), kFlags, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int WriteAll(int fd, const char* text, std::size_t length)
{
    for (std::size_t done = 0; done < length;)
    {
        const ssize_t written = write(fd, text + done, length - done);
        if (written >= 0)
            done += static_cast<std::size_t>(written);
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

/** Writes the text to a temporary file in the folder and renames it to `name` there; `replaced` is the file it
    replaces (null for none), whose permissions and group it takes. 0, or why not; on a failure only the temporary
    file is removed. */
int ReplaceAtomically(const std::string& folderPath, const std::string& name, const struct stat* replaced,
                      const char* text, std::size_t length)
{
    // A folder the user may write but not read still takes the new entry.
    Descriptor folder{open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0)
        return errno;
    std::string temporary;
    Descriptor file{MakeTemporary(folder.fd, temporary)};
    if (file.fd < 0)
        return errno;
    int error = 0;
    if (replaced != nullptr)
    {
        // The group first: a change of group may clear bits the mode then sets. Only a group the user belongs to
        // can be set; a file of another group then takes the user's own.
        if (fchown(file.fd, static_cast<uid_t>(-1), replaced->st_gid) != 0 && errno != EPERM)
            error = errno;
        if (error == 0 && fchmod(file.fd, replaced->st_mode & 0777) != 0)
            error = errno;
    }
    if (error == 0)
        error = WriteAll(file.fd, text, length);
    // A file system that keeps nothing to flush (EINVAL) has nothing more to write.
    if (error == 0 && fsync(file.fd) != 0 && errno != EINVAL)
        error = errno;
    // A full disk or a quota may only show at the close.
    const int closed = close(file.fd);
    file.fd = -1;
    if (error == 0 && closed != 0 && errno != EINTR)
        error = errno;
    if (error == 0 && renameat(folder.fd, temporary.c_str(), folder.fd, name.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlinkat(folder.fd, temporary.c_str(), 0);
    return error;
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
    lua_createtable(L, 0, 4);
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
    if (S_ISREG(target.st_mode))
    {
        lua_pushboolean(L, MayReplace(path, target) == 0);
        lua_setfield(L, -2, "writable");
    }
    return 1;
}

int SaveFile(lua_State* L)
{
    const char* given = AbsolutePath(L);
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    if (given == nullptr)
        return Failed(L, "the path is not absolute");
    std::string path = given;
    if (const int error = FollowLinks(path); error != 0)
        return Failed(L, ErrorText(error));
    std::vector<std::string> made;
    if (const int error = MakeFolders(FolderOf(path), made); error != 0)
        return Failed(L, ErrorText(error));
    struct stat replaced{};
    const bool replacing = lstat(path.c_str(), &replaced) == 0;
    if (!replacing && errno != ENOENT)
        return Failed(L, ErrorText(errno));
    if (replacing && !S_ISREG(replaced.st_mode))
        return Failed(L, ErrorText(S_ISDIR(replaced.st_mode) ? EISDIR : EINVAL));
    if (const int error = replacing ? MayReplace(path, replaced) : 0; error != 0)
        return Failed(L, ErrorText(error));
    const struct stat* old = replacing ? &replaced : nullptr;
    if (const int error = ReplaceAtomically(FolderOf(path), NameOf(path), old, text, length); error != 0)
        return Failed(L, ErrorText(error));
    lua_pushlstring(L, path.data(), path.size());
    PushPaths(L, made);
    return 2;
}

int RenameFile(lua_State* L)
{
    const char* from = AbsolutePath(L);
    const char* to = AbsolutePath(L, 2);
    if (from == nullptr || to == nullptr)
        return Failed(L, "the path is not absolute");
    std::vector<std::string> made;
    if (const int error = MakeFolders(FolderOf(to), made); error != 0)
        return Failed(L, ErrorText(error));
    if (rename(from, to) != 0)
        return Failed(L, ErrorText(errno));
    PushPaths(L, made);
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

const luaL_Reg kPatchFileFunctions[] = {
    {"fileInfo", FileInfo},
    {"saveFile", SaveFile},
    {"renameFile", RenameFile},
    {"syncToDisk", SyncToDisk},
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
