#pragma once

// How the program speaks to every open editor's scripts at once, outside any one component's events: a callback
// without arguments, run in each editor's state (main components only, so each editor hears it once).

namespace orx::lua_component_detail
{

/** Runs `callbacks.<name>()` in each open editor, one after another; each is checked again before its call, since
    a callback's own loop (a question it shows) may close components. With `stopAtNo`, the first that returns false
    ends the round and the answer is false. A missing callback, one that fails (its error printed) or any other
    result counts as true. Message thread only. */
bool CallEveryEditor(const char* name, bool stopAtNo);

} // namespace orx::lua_component_detail
