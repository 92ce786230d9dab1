#pragma once

// Every setlocale in a test process that links counting_setlocale.cpp passes through the program's own, which the
// executable exports (link with LINKER:--export-dynamic-symbol=setlocale): the framework library and the plug-in
// libraries the test loads resolve `setlocale` through the process's global scope, where the executable comes
// first. It counts the calls that set a locale, so that a test sees a change even when it is undone before the
// test looks at the locale.

namespace kx4::testing
{

/** Whether the setlocale that libraries loaded from now on will call is the program's own. */
bool SetLocaleIsCounted();

/** The number of calls of setlocale, from any thread, that set a locale (rather than only asked for it) since the
    program started. */
int LocalesSet();

} // namespace kx4::testing
