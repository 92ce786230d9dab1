/*
 * Answers environment queries and hands files, folders and web addresses to the desktop on behalf
 * of Lua scripts. Getenv tries a fixed set of names first, which KnownFolder resolves, and only
 * then the process environment. Launch and Reveal sort their target into web address or existing
 * path and pass it to OpenWithDesktop; a target that is neither starts nothing.
 */
#include "lua_host/libraries/utf8/utf8_functions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

#include "lua_host/libraries/utf8/process_spawn.h"
#include "lua_host/libraries/utf8/utf8_text.h"
#include "platform/os/os_known_folders.h"

namespace orx::utf8
{
namespace
{

// The special names of getenv, answered from the system's known folders whatever the environment holds.
std::optional<std::string> KnownFolder(const std::string& upperName)
{
    if (upperName == "MODULEPATH" || upperName == "MODULENAME" || upperName == "MODULEBASENAME")
    {
        const auto module = kx4::os::ModuleFilePath();
        if (!module)
            return std::nullopt;
        // For a module at "/opt/app/tool.so" the folder is "/opt/app", the name "tool.so" and the
        // base name "tool". Without a separator the whole path is the name and the folder is
        // empty.
        const auto separator = module->find_last_of("/\\");
        const std::string folder = separator == std::string::npos ? std::string() : module->substr(0, separator);
        const std::string name = separator == std::string::npos ? *module : module->substr(separator + 1);
        if (upperName == "MODULEPATH")
            return folder;
        if (upperName == "MODULENAME")
            return name;
        const auto dot = name.find_last_of('.');
        return dot == std::string::npos ? std::string() : name.substr(0, dot);
    }
    if (upperName == "APPDATA")
        return kx4::os::UserConfigFolder();
    if (upperName == "PROGRAMFILES" || upperName == "PROGRAMFILES(X86)")
        return kx4::os::InstallDataRoot();
    if (upperName == "COMMONPROGRAMFILES" || upperName == "COMMONPROGRAMFILES(X86)")
        return kx4::os::InstallDataRoot() + "/Common Files";
    return std::nullopt;
}

// The list has to match the names KnownFolder handles: a name missing here would go to the
// environment instead, and one missing there would give the script no value.
bool IsSpecialName(const std::string& upperName)
{
    static const char* const kNames[] = {
        "MODULEPATH",   "MODULENAME",        "MODULEBASENAME",     "APPDATA",
        "PROGRAMFILES", "PROGRAMFILES(X86)", "COMMONPROGRAMFILES", "COMMONPROGRAMFILES(X86)"};
    for (const char* name : kNames)
    {
        if (upperName == name)
            return true;
    }
    return false;
}

bool IsWebAddress(const std::string& target)
{
    const std::string lower = ToLower(target.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// The absolute, link-free path of an existing file or folder, or none. Absolute paths also keep a target from
// being read as an option of the opener.
std::optional<std::string> ExistingPath(const std::string& target, bool& isFolder)
{
    char resolved[PATH_MAX];
    struct stat info
    {};
    // realpath fails for a path that does not exist, so this is also the existence test. On
    // failure isFolder keeps the caller's value.
    if (target.empty() || realpath(target.c_str(), resolved) == nullptr || stat(resolved, &info) != 0)
        return std::nullopt;
    isFolder = S_ISDIR(info.st_mode);
    return std::string(resolved);
}

} // namespace

int Getenv(lua_State* L)
{
    const std::string name = CheckText(L, 1);
    const std::string upperName = ToUpper(name);
    if (IsSpecialName(upperName))
    {
        const auto folder = KnownFolder(upperName);
        // A special name without a folder gives no value; it does not fall back to the
        // environment.
        if (!folder)
            return 0;
        PushText(L, *folder);
        return 1;
    }
    // The lookup uses the name as the script wrote it, since environment names are case-sensitive
    // here.
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return 0;
    PushText(L, value);
    return 1;
}

int Launch(lua_State* L)
{
    const std::string target = CheckText(L, 1);
    // Parameters would go to a program target; only documents, folders and web addresses are opened.
    OptionalText(L, 2, "");
    bool isFolder = false;
    if (IsWebAddress(target))
        OpenWithDesktop(target);
    else if (const auto path = ExistingPath(target, isFolder))
        OpenWithDesktop(*path);
    lua_pushboolean(L, 0);
    return 1;
}

// For the file "/home/a.txt" the last slash is at 5, so "/home" is opened. For "/a.txt" it is at
// 0, and the minimum length of 1 keeps "/" instead of an empty path.
int Reveal(lua_State* L)
{
    const std::string target = CheckText(L, 1);
    bool isFolder = false;
    bool started = false;
    if (IsWebAddress(target))
    {
        started = OpenWithDesktop(target);
    }
    else if (const auto path = ExistingPath(target, isFolder))
    {
        // A file is shown in the folder that holds it.
        started = OpenWithDesktop(isFolder ? *path : path->substr(0, std::max<std::size_t>(path->rfind('/'), 1)));
    }
    lua_pushboolean(L, started);
    return 1;
}

int GetUserDataPath(lua_State* L)
{
    // An unknown folder gives an empty text here, whereas getenv of APPDATA gives no value.
    PushText(L, kx4::os::UserConfigFolder().value_or(std::string()));
    return 1;
}

} // namespace orx::utf8
