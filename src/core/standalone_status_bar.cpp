#include "core/standalone_status_bar.h"

// Constant-initialised, so it holds its starting value before any dynamic initialisation clears it.
bool gShowStandaloneStatusBar = true;
