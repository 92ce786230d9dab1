#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <stdlib.h>

#include "core/standalone_flag.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"

// Shared by the scripting host's tests: a state as the host makes it, a private temporary folder, and helpers to
// run script text and read results.

namespace lua_host_test
{

namespace fs = std::filesystem;

// A folder of its own for one test, removed with its contents afterwards. Made atomically, since test binaries run
// side by side.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "voltarium-lua-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        root_ = fs::canonical(pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& root() const { return root_; }
    std::string path(const std::string& relative = {}) const
    {
        return relative.empty() ? root_.string() : (root_ / relative).string();
    }

    std::string write(const std::string& relative, const std::string& bytes) const
    {
        const fs::path file = root_ / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path root_;
};

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A tagged state with every library open, as the host makes it.
/** The state runs as the standalone program's (true) or a plug-in's, for the span of the object. */
class StandaloneFlag
{
public:
    explicit StandaloneFlag(bool standalone) { Voltarium::SetStandaloneFlag(standalone); }
    ~StandaloneFlag() { Voltarium::SetStandaloneFlag(false); }
    StandaloneFlag(const StandaloneFlag&) = delete;
    StandaloneFlag& operator=(const StandaloneFlag&) = delete;
};

class HostStateTest : public ::testing::Test
{
protected:
    HostStateTest() : L(NewTaggedLuaState(this, nullptr)) { OpenLuaLibraries(L); }
    ~HostStateTest() override
    {
        CloseLuaState(L);
        // Scripts may change the process's current folder; the next test starts where this one did.
        std::error_code ignored;
        fs::current_path(startFolder_, ignored);
    }

    // Runs text as the test's own chunk; returns "" or the error message.
    std::string run(const std::string& code)
    {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    // The value of an expression as text (tostring of it), or "error: <message>".
    std::string eval(const std::string& expression)
    {
        const std::string error = run("__result = tostring(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        lua_getglobal(L, "__result");
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    lua_State* L;

private:
    fs::path startFolder_ = fs::current_path();
};

} // namespace lua_host_test
