#pragma once

namespace orx
{

/** Asks every open editor's scripts whether the program may quit now: `callbacks.kx4MayQuit()` runs in each
    editor's state (main components only) and may show a question first. Quitting goes ahead unless one of them
    answers false; a missing callback or one that fails counts as yes, so that a broken script never keeps the user
    from quitting. Message thread only. */
bool EditorScriptsAllowQuit();

} // namespace orx
