#include "lua_host/libraries/patch_folder_library.h"

#include <juce_core/juce_core.h>

#include "lua_host/libraries/file_name_order.h"
#include "lua_host/libraries/lua_string_list.h"
#include "lua_host/libraries/patch_file_library.h"
#include "lua_host/libraries/patch_save_transaction.h"
#include "lua_host/libraries/shown_text.h"
#include "platform/os/os_error_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orx
{
namespace
{

using kx4::os::ErrorText;

juce::File FolderArgument(lua_State* L)
{
    const juce::String path = juce::String::fromUTF8(luaL_checkstring(L, 1));
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

/** The folder argument's bytes as the system takes them: kept as given (a name need not be UTF-8), but with a
    leading '~' expanded as juce::File expands it, so that every function here reads the same folder. */
std::string NativePath(lua_State* L, const juce::File& folder)
{
    const char* given = lua_tostring(L, 1);
    return given[0] == '~' ? folder.getFullPathName().toStdString() : std::string(given);
}

/** Patch files are found whatever the case of their extension: the Save dialog takes "Bass.LLON" as it is. */
bool MatchesWildcard(const juce::String& name, const juce::String& wildcard)
{
    return name.matchesWildcard(wildcard, true);
}

/** The order both this library and the framework's file list (the Save dialog) give names in. */
bool ListsBefore(const juce::String& a, const juce::String& b)
{
    return juce::compareFileNamesAsListed(a, b) < 0;
}

constexpr int kVisibleFiles = juce::File::findFiles | juce::File::ignoreHiddenFiles;

int ListFiles(lua_State* L)
{
    const juce::File folder = FolderArgument(L);
    const juce::String wildcard = juce::String::fromUTF8(luaL_optstring(L, 2, "*"));
    juce::StringArray names;
    if (folder != juce::File() && folder.isDirectory())
    {
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", kVisibleFiles))
            if (const auto name = entry.getFile().getFileName(); MatchesWildcard(name, wildcard))
                names.add(name);
    }
    std::sort(names.begin(), names.end(), ListsBefore);
    lua_createtable(L, names.size(), 0);
    for (int i = 0; i < names.size(); ++i)
    {
        lua_pushstring(L, names[i].toRawUTF8());
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

/** A name as the file system gives it, as text: as the program shows it, where the framework would take the bytes
    after a bad byte into a character of its own (and "x\xc3.llon" for no patch). */
juce::String NameAsText(const std::string& name)
{
    return juce::String::fromUTF8(TextAsShown(name).c_str());
}

/** Names as the file system gives them, as listFiles lists them; names alike as text by their bytes. */
bool NameListsBefore(const std::string& a, const std::string& b)
{
    const int order = juce::compareFileNamesAsListed(NameAsText(a), NameAsText(b));
    return order != 0 ? order < 0 : a < b;
}

void SortAsListed(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(), NameListsBefore);
}

struct FolderListing
{
    // `missing`: the files that are links to nothing, listed among `files` too.
    std::vector<std::string> files, folders, missing;
    std::vector<std::pair<std::string, std::string>> unreadable; // name, why
    std::string id;
};

bool IsLink(int folder, const std::string& name)
{
    struct stat entry{};
    return fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
}

/** Reads the folder's entries; an empty listing when it does not exist, the error number when it cannot be read. */
int ReadFolder(const std::string& path, const juce::String& wildcard, FolderListing& listing)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path.c_str()), closedir);
    if (folder == nullptr)
        return errno == ENOENT ? 0 : errno;
    struct stat own{};
    if (fstat(dirfd(folder.get()), &own) != 0)
        return errno;
    listing.id = std::to_string(own.st_dev) + ":" + std::to_string(own.st_ino);

    for (;;)
    {
        errno = 0;
        const dirent* entry = readdir(folder.get());
        if (entry == nullptr)
            return errno;
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        struct stat info{};
        if (fstatat(dirfd(folder.get()), name.c_str(), &info, 0) != 0)
        {
            const int error = errno;
            // A patch file that links to nothing is listed, so that opening it can say its file is missing.
            if (error == ENOENT && IsLink(dirfd(folder.get()), name) && MatchesWildcard(NameAsText(name), wildcard))
            {
                listing.files.push_back(name);
                listing.missing.push_back(name);
            }
            else if (error != ENOENT)
                listing.unreadable.emplace_back(name, ErrorText(error));
            continue;
        }
        if (S_ISDIR(info.st_mode))
            listing.folders.push_back(name);
        else if (S_ISREG(info.st_mode) && MatchesWildcard(NameAsText(name), wildcard))
            listing.files.push_back(name);
    }
}

int ListFolder(lua_State* L)
{
    const juce::File folder = FolderArgument(L);
    const juce::String wildcard = juce::String::fromUTF8(luaL_optstring(L, 2, "*"));
    if (folder == juce::File())
    {
        lua_pushnil(L);
        lua_pushstring(L, "the folder's path is not absolute");
        return 2;
    }
    FolderListing listing;
    const std::string path = NativePath(L, folder);
    if (const int error = ReadFolder(path, wildcard, listing); error != 0)
    {
        lua_pushnil(L);
        lua_pushstring(L, ErrorText(error).c_str());
        return 2;
    }
    SortAsListed(listing.files);
    SortAsListed(listing.folders);
    std::sort(listing.unreadable.begin(), listing.unreadable.end(),
              [](const auto& a, const auto& b) { return NameListsBefore(a.first, b.first); });

    lua_createtable(L, 0, 5);
    PushStringList(L, listing.files);
    lua_setfield(L, -2, "files");
    PushStringList(L, listing.folders);
    lua_setfield(L, -2, "folders");
    PushStringList(L, listing.missing);
    lua_setfield(L, -2, "missing");
    lua_createtable(L, static_cast<int>(listing.unreadable.size()), 0);
    for (std::size_t i = 0; i < listing.unreadable.size(); ++i)
    {
        lua_createtable(L, 0, 2);
        lua_pushlstring(L, listing.unreadable[i].first.data(), listing.unreadable[i].first.size());
        lua_setfield(L, -2, "name");
        lua_pushstring(L, listing.unreadable[i].second.c_str());
        lua_setfield(L, -2, "why");
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, -2, "unreadable");
    lua_pushstring(L, listing.id.c_str());
    lua_setfield(L, -2, "id");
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
    std::vector<std::string> made;
    if (const int error = patch_save::MakeFolders(patch_save::SystemFileCalls(), NativePath(L, folder), made);
        error != 0)
    {
        lua_pushnil(L);
        lua_pushstring(L, ErrorText(error).c_str());
        return 2;
    }
    lua_pushboolean(L, 1);
    return 1;
}

int PushReadFailure(lua_State* L, int error)
{
    lua_pushnil(L);
    lua_pushstring(L, ErrorText(error).c_str());
    return 2;
}

/** The file a link to nothing leads to, its relative target taken from the link's folder; none when the path is
    no link. */
std::optional<std::string> MissingLinkTarget(const char* path)
{
    struct stat entry{};
    if (lstat(path, &entry) != 0 || !S_ISLNK(entry.st_mode))
        return std::nullopt;
    std::string target(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = readlink(path, target.data(), target.size());
    if (length < 0)
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    const std::filesystem::path led(target);
    return led.is_absolute() ? target : (std::filesystem::path(path).parent_path() / led).lexically_normal().string();
}

int ReadFile(lua_State* L)
{
    std::size_t length = 0;
    const char* path = luaL_checklstring(L, 1, &length);
    if (std::strlen(path) != length)
        return PushReadFailure(L, ENOENT);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (file == nullptr)
    {
        const int error = errno;
        if (const auto target = error == ENOENT ? MissingLinkTarget(path) : std::nullopt)
        {
            lua_pushnil(L);
            lua_pushstring(L, ("The file it links to, \"" + *target + "\", is missing.").c_str());
            return 2;
        }
        return PushReadFailure(L, error);
    }
    luaL_Buffer text;
    luaL_buffinit(L, &text);
    for (;;)
    {
        char* part = luaL_prepbuffer(&text);
        const std::size_t read = std::fread(part, 1, LUAL_BUFFERSIZE, file.get());
        luaL_addsize(&text, read);
        if (read < LUAL_BUFFERSIZE)
            break;
    }
    if (std::ferror(file.get()) != 0)
    {
        const int error = errno;
        luaL_pushresult(&text);
        lua_pop(L, 1);
        return PushReadFailure(L, error);
    }
    luaL_pushresult(&text);
    return 1;
}

/** Whether the name is one a save gives a file another program wrote that it displaced: ".replaced-" and twelve
    lower-case letters or digits. */
bool IsDisplacedName(const std::string& name)
{
    constexpr std::string_view prefix = ".replaced-";
    constexpr std::size_t letters = 12;
    if (name.size() != prefix.size() + letters || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

struct Displaced
{
    std::string path;
    std::time_t modified = 0;
};

/** The displaced files of the user's in the folder and the folders below it, links not followed (a link to a
    parent would never end) and no deeper than `depth`. Folders that cannot be read are passed over. */
void FindDisplaced(const std::string& path, int depth, std::vector<Displaced>& found)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path.c_str()), closedir);
    if (folder == nullptr)
        return;
    std::vector<std::string> below;
    while (const dirent* entry = readdir(folder.get()))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info{};
        if (fstatat(dirfd(folder.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode) && depth > 0)
            below.push_back(name);
        else if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && IsDisplacedName(name))
            found.push_back({path + "/" + name, info.st_mtim.tv_sec});
    }
    for (const std::string& name : below)
        FindDisplaced(path + "/" + name, depth - 1, found);
}

constexpr int kDisplacedDepth = 16;

int DisplacedFiles(lua_State* L)
{
    const juce::File folder = FolderArgument(L);
    if (folder == juce::File())
    {
        lua_pushnil(L);
        lua_pushstring(L, "the folder's path is not absolute");
        return 2;
    }
    std::vector<Displaced> found;
    FindDisplaced(NativePath(L, folder), kDisplacedDepth, found);
    std::sort(found.begin(), found.end(), [](const Displaced& a, const Displaced& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
    lua_createtable(L, static_cast<int>(found.size()), 0);
    for (std::size_t i = 0; i < found.size(); ++i)
    {
        lua_createtable(L, 0, 2);
        lua_pushlstring(L, found[i].path.data(), found[i].path.size());
        lua_setfield(L, -2, "path");
        lua_pushnumber(L, static_cast<lua_Number>(found[i].modified));
        lua_setfield(L, -2, "modified");
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int RemoveDisplacedFile(lua_State* L)
{
    std::size_t length = 0;
    const char* given = luaL_checklstring(L, 1, &length);
    const std::string path(given, length);
    const std::size_t slash = path.rfind('/');
    struct stat info{};
    // Only what displacedFiles lists: a plain file of the user's under such a name, never through a link.
    if (path.empty() || path[0] != '/' || slash == std::string::npos || !IsDisplacedName(path.substr(slash + 1)) ||
        path.find('\0') != std::string::npos)
    {
        lua_pushnil(L);
        lua_pushstring(L, "not a file that a save put aside");
        return 2;
    }
    int error = 0;
    if (lstat(path.c_str(), &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
        error = EPERM;
    else if (unlink(path.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        lua_pushnil(L);
        lua_pushstring(L, ErrorText(error).c_str());
        return 2;
    }
    lua_pushboolean(L, 1);
    return 1;
}

const luaL_Reg kPatchFolderFunctions[] = {
    {"listFiles", ListFiles},
    {"listFolder", ListFolder},
    {"createFolder", CreateFolder},
    {"readFile", ReadFile},
    {"displacedFiles", DisplacedFiles},
    {"removeDisplacedFile", RemoveDisplacedFile},
    {"shownText", LuaShownText},
    {nullptr, nullptr},
};

} // namespace

int OpenPatchFolderLibrary(lua_State* L)
{
    luaL_register(L, "orx", kPatchFolderFunctions);
    AddPatchFileFunctions(L);
    return 1;
}

} // namespace orx
