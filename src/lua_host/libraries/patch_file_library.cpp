/*
 * Connects Lua scripts to file queries, careful saves and disk flushes. Questions about a name go
 * to lstat and stat here, while saves and identities go through the patch_save functions with the
 * calls SystemFileCalls gives. Small helpers fix the result shapes: Failed gives nil and a reason,
 * Succeeded gives true, and SavePatch instead turns the save's outcome into a table. Warnings are
 * printed before the outcome is examined, so a refused save shows them too. AddPatchFileFunctions
 * puts the functions into the `orx` table.
 */
#include "lua_host/libraries/patch_file_library.h"

#include "lua_host/libraries/lua_string_list.h"
#include "lua_host/libraries/patch_save_transaction.h"
#include "platform/os/os_error_text.h"
#include "platform/os/os_log.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace orx
{
namespace patch_files
{
namespace
{

using kx4::os::ErrorText;

// The returned 2 is the number of Lua results, so callers return this value directly.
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
    // A missing or non-text argument raises a Lua error here; an empty one starts with the
    // terminator and gives null. The pointer is Lua's, valid while the argument stays on the
    // stack.
    const char* path = luaL_checkstring(L, index);
    return path[0] == '/' ? path : nullptr;
}

// An inode number is unique only within its device, so both go in: device 2049 and inode 131 give
// "2049:131".
std::string Id(const struct stat& info)
{
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

/** io.stdout:write(line, "\n"), for a protected call. */
int WriteLine(lua_State* L)
{
    lua_getglobal(L, "io");
    lua_getfield(L, -1, "stdout");
    lua_getfield(L, -1, "write");
    // Moves `write` below stdout, so that stdout becomes the method's self, followed by the line
    // and the newline: three arguments.
    lua_insert(L, -2);
    lua_pushvalue(L, 1);
    lua_pushliteral(L, "\n");
    lua_call(L, 3, 0);
    return 0;
}

/** Says the line on the terminal, through the scripts' own io.stdout where there is one (a test may keep it). */
void SayOnTerminal(lua_State* L, const std::string& line)
{
    // The protected call catches the error raised when `io` or its stdout is missing or the write
    // raises one.
    lua_pushcfunction(L, WriteLine);
    lua_pushlstring(L, line.data(), line.size());
    if (lua_pcall(L, 1, 0, 0) == 0)
        return;
    // Drops the error message pcall left, keeping the stack level for the caller, then falls back
    // to the log.
    lua_pop(L, 1);
    kx4::os::LogTextToOutput("%s\n", line.c_str());
}

/** A string field of the table at index 1, its bytes as they are; none when it is nil. */
std::optional<std::string> StringField(lua_State* L, const char* name)
{
    lua_getfield(L, 1, name);
    std::optional<std::string> value;
    if (!lua_isnil(L, -1))
    {
        // Tests the exact type, because lua_tolstring would also accept a number and convert it.
        if (lua_type(L, -1) != LUA_TSTRING)
            luaL_error(L, "savePatch: '%s' is not a text", name);
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        value.emplace(text, length);
    }
    lua_pop(L, 1);
    return value;
}

// An absent field reads as false; by Lua's rule anything but nil and false is true, even 0.
bool BooleanField(lua_State* L, const char* name)
{
    lua_getfield(L, 1, name);
    const bool value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

const char* ReasonText(patch_save::SaveRefusal refusal)
{
    using patch_save::SaveRefusal;
    switch (refusal)
    {
    case SaveRefusal::none:
        return nullptr;
    case SaveRefusal::changed:
        return "changed";
    case SaveRefusal::exists:
        return "exists";
    case SaveRefusal::notAFile:
        return "notAFile";
    case SaveRefusal::readOnly:
        return "readOnly";
    case SaveRefusal::unreachable:
        return "unreachable";
    case SaveRefusal::badName:
        return "badName";
    case SaveRefusal::failed:
        return "failed";
    }
    // Reached only by a value outside the enumerators.
    return "failed";
}

// Expects the table on top of the stack; once the text is pushed, the table is at -2.
void SetString(lua_State* L, const char* field, const std::string& text)
{
    lua_pushlstring(L, text.data(), text.size());
    lua_setfield(L, -2, field);
}

int FileInfo(lua_State* L)
{
    const char* path = AbsolutePath(L);
    if (path == nullptr)
        return Failed(L, "the path is not absolute");
    struct stat entry{};
    // lstat looks at the entry itself, so a link to nothing still counts as present.
    if (lstat(path, &entry) != 0)
    {
        // ENOTDIR means a parent in the path is no folder, so nothing can have that name either. A
        // lone nil tells this from a failure, which adds a reason.
        if (errno == ENOENT || errno == ENOTDIR)
        {
            lua_pushnil(L);
            return 1;
        }
        return Failed(L, ErrorText(errno));
    }
    lua_createtable(L, 0, 1);
    struct stat target{};
    // stat follows links; when it fails, the table stays without an id.
    if (stat(path, &target) == 0)
    {
        lua_pushstring(L, Id(target).c_str());
        lua_setfield(L, -2, "id");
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
    const std::string path = given;
    // The empty terms carry no identity and no agreement to replace anything.
    const patch_save::SaveOutcome outcome =
        patch_save::SaveInPlace(patch_save::SystemFileCalls(), path, std::string_view(text, length), {});
    for (const std::string& line : outcome.warnings)
        SayOnTerminal(L, line);
    // The system's error text is enough only when every name kept what it held; otherwise the
    // message is used, as it tells what is where.
    if (!outcome.saved())
        return Failed(L, outcome.error != 0 && outcome.asItWas ? ErrorText(outcome.error) : outcome.message);
    lua_pushlstring(L, path.data(), path.size());
    // The folders made are flushed already.
    PushStringList(L, {});
    return 2;
}

int FileIdentity(lua_State* L)
{
    const char* path = AbsolutePath(L);
    if (path == nullptr)
        return Failed(L, "the path is not absolute");
    int error = 0;
    const std::optional<std::string> identity = patch_save::FileIdentity(patch_save::SystemFileCalls(), path, error);
    // The error number separates trouble from absence: nonzero gives nil and a reason, while zero
    // with no identity gives a lone nil.
    if (error != 0)
        return Failed(L, ErrorText(error));
    if (!identity)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushstring(L, identity->c_str());
    return 1;
}

// Wrong arguments raise Lua errors, all before the save starts; a refused save comes back as a
// table with saved = false.
int SavePatch(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const std::optional<std::string> intent = StringField(L, "intent");
    const std::optional<std::string> path = StringField(L, "path");
    const std::optional<std::string> text = StringField(L, "text");
    if (!intent || (*intent != "save" && *intent != "saveAs" && *intent != "renameAndSave"))
        return luaL_error(L, "savePatch: the intent is 'save', 'saveAs' or 'renameAndSave'");
    if (!path || !text)
        return luaL_error(L, "savePatch: a path and a text are needed");
    const std::optional<std::string> from = StringField(L, "from");
    if (*intent == "renameAndSave" && !from)
        return luaL_error(L, "savePatch: renameAndSave needs the entry the patch is renamed from");
    // Fields left out mean no agreement and no identity to compare.
    patch_save::SaveTerms terms;
    terms.replacingAgreed = BooleanField(L, "replacing");
    terms.changedAgreed = BooleanField(L, "changedAgreed");
    terms.identity = StringField(L, "identity");

    patch_save::FileSystemCalls& calls = patch_save::SystemFileCalls();
    const patch_save::SaveOutcome outcome = *intent == "save" ? patch_save::SaveInPlace(calls, *path, *text, terms)
                                            : *intent == "saveAs"
                                                ? patch_save::SaveAs(calls, *path, *text, terms)
                                                : patch_save::RenameAndSave(calls, *from, *path, *text, terms);
    for (const std::string& line : outcome.warnings)
        SayOnTerminal(L, line);

    lua_createtable(L, 0, 6);
    lua_pushboolean(L, outcome.saved());
    lua_setfield(L, -2, "saved");
    SetString(L, "path", outcome.path);
    if (outcome.saved())
    {
        SetString(L, "identity", outcome.identity);
        PushStringList(L, outcome.warnings);
        lua_setfield(L, -2, "warnings");
        PushStringList(L, outcome.notices);
        lua_setfield(L, -2, "notices");
        return 1;
    }
    // The outcome is not saved here, so a refusal names the reason; a null text would set nil and
    // leave the field out.
    lua_pushstring(L, ReasonText(outcome.refusal));
    lua_setfield(L, -2, "reason");
    SetString(L, "message", outcome.message);
    lua_pushboolean(L, outcome.asItWas);
    lua_setfield(L, -2, "asItWas");
    return 1;
}

int SyncToDisk(lua_State* L)
{
    const char* path = AbsolutePath(L);
    if (path == nullptr)
        return Failed(L, "the path is not absolute");
    // Reading is enough for fsync, and a folder cannot be opened for writing.
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return Failed(L, ErrorText(errno));
    // A file system that keeps nothing to flush (EINVAL) has nothing more to write.
    const int error = fsync(descriptor) == 0 || errno == EINVAL ? 0 : errno;
    // The error was copied beforehand, since close may change errno.
    close(descriptor);
    return error == 0 ? Succeeded(L) : Failed(L, ErrorText(error));
}

// The null pair ends the list for luaL_register.
const luaL_Reg kPatchFileFunctions[] = {
    {"fileInfo", FileInfo},
    {"fileIdentity", FileIdentity},
    {"savePatch", SavePatch},
    {"saveFile", SaveFile},
    {"syncToDisk", SyncToDisk},
    {nullptr, nullptr},
};

} // namespace
} // namespace patch_files

void AddPatchFileFunctions(lua_State* L)
{
    luaL_register(L, "orx", patch_files::kPatchFileFunctions);
    // luaL_register leaves the table on the stack; popping it returns the stack as the caller had
    // it.
    lua_pop(L, 1);
}

} // namespace orx
