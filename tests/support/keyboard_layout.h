#pragma once

// The keyboard layout of a test's X server, set with setxkbmap (Debian's x11-xkb-utils) as a user sets theirs. It
// changes the whole server's keyboard: only for tests on a display of their own.

#include "support/child_process.h"

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace kx4::testing
{

/** Sets the layout of the display that DISPLAY names, with an XKB option ("compose:menu" makes the Menu key the
    Compose key) or none; what went wrong, or "". */
inline std::string SetKeyboardLayout(const std::string& layout, const std::string& option = "")
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        return "no DISPLAY";
    std::vector<std::string> words = {"setxkbmap", "-display", display};
    if (!option.empty())
        words.insert(words.end(), {"-option", option});
    words.push_back(layout);
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawnp(&child, "setxkbmap", nullptr, nullptr, argv.data(), environ) != 0)
        return "setxkbmap cannot be started (Debian's x11-xkb-utils has it)";
    int status = 0;
    if (!WaitForChild(child, std::chrono::seconds(20), status))
    {
        KillChild(child, "setxkbmap", "did not end within 20 seconds");
        return "setxkbmap did not end within 20 seconds";
    }
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "setxkbmap " + layout + " failed";
    return "";
}

} // namespace kx4::testing
