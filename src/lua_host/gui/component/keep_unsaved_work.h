#pragma once

namespace orx
{

/** Tells every open editor's scripts that the program is about to end without asking anyone (a signal asked it
    to): `callbacks.kx4KeepUnsavedWork()` runs in each editor's state (main components only), where the scripts put
    the patch's unsaved changes where the next start finds them. A missing callback or one that fails is passed
    over. Message thread only; may run inside a box's loop, while the scripts wait for its answer. */
void EditorScriptsKeepUnsavedWork();

} // namespace orx
