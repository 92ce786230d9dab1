#pragma once

#include "standalone/recovery_copies.h"

#include <lua.hpp>

#include <functional>
#include <string>

namespace orx
{

/** What the editor scripts need of the program to keep a patch's unsaved changes over the program's end. */
struct RecoveryServices
{
    /** The answers of the question that offers a copy. */
    enum Answer
    {
        none = 0, ///< closed without an answer, as when the program ends while it is shown
        restore = 1,
        discard = 2
    };

    explicit RecoveryServices(std::string folder) : copies(std::move(folder)) {}

    RecoveryCopies copies;
    /** Asks whether to restore a copy (a modal box); the answer. */
    std::function<Answer(const std::string& title, const std::string& message)> ask;
};

/** Sets the global table `standaloneRecovery` in the editor's state, for patch_recovery.lua:
      write(text) -> the path of this program's copy, once it holds `text` on the disk; or nil and why not (said on
        the terminal already)
      takeLeftCopy() -> the path of a copy a program that ended left, now held by this one, and when it was last
        written (seconds since 1970); nil when none is left
      remove(path) -> true, or nil and why not (a copy this program holds: its own or one it took)
      ask(title, message) -> "restore", "discard", or nil when the box closed without an answer
      now() -> seconds on a clock that only goes forward
    The plug-ins set no such table: a plug-in's patch is kept by its host. `services` outlives the state. */
void OpenRecoveryLibrary(lua_State* L, RecoveryServices& services);

} // namespace orx
