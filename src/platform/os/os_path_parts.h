#pragma once

#include <string>

// The parts of a path, by its bytes: nothing is looked up, so a name need not exist or be UTF-8.

namespace kx4::os
{

// The folder a path is in: "/a/b" gives "/a", "/a" gives "/", a name with no folder gives "".
inline std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The last part of a path: "/a/b" gives "b", a name with no folder gives itself.
inline std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

} // namespace kx4::os
