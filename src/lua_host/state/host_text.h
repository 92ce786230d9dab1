#pragma once

#include <string>
#include <utility>
#include <vector>

// What the host gives the scripts when a state is set up: the build prelude, a Lua text fixed when the product is
// built (it sets PRODUCT_DIRECTORY, BUILD_TYPE, LUA_SRC_SOURCE_PATHS, ...), and named texts that come from outside
// (the host's product name, the plug-in format). The prelude runs as code; the named texts become string globals
// pushed as values, so no host answer can ever be read as Lua source.

namespace orx
{

struct HostText
{
    std::string prelude;
    std::vector<std::pair<std::string, std::string>> globals;

    // Adds a string global; returns *this for chaining.
    HostText& Set(std::string name, std::string value)
    {
        globals.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

} // namespace orx
