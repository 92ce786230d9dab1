#pragma once

/** Whether the standalone program shows its status bar (set-up button and CPU meter) below the engine's editor.
    Starts true; the engine's start-up clears it before any application code runs, so the delivered program shows
    none. Read once, on the message thread, when the program's main component is made. */
extern bool gShowStandaloneStatusBar;
