#pragma once

#include <optional>
#include <string>

// Folders that the product finds by their role rather than by a path a user gives. Paths come without a trailing
// slash.

namespace kx4::os
{

// The installation's data root fixed at build time (default /opt): it takes the place of the Program Files folder.
// Developer builds let a non-empty ORX_DATA_ROOT replace it, so that tests never meet an installed copy.
std::string InstallDataRoot();

// The user's configuration folder: $XDG_CONFIG_HOME, else $HOME/.config. None when neither is set.
std::optional<std::string> UserConfigFolder();

// Full path of the file this code was loaded from: the plug-in library, or the program for code linked into it.
// None when it cannot be determined.
std::optional<std::string> ModuleFilePath();

} // namespace kx4::os
