#include "core/standalone_interface.h"

// Constant-initialised, so they hold their starting values before any dynamic initialisation reads or clears them.
orx::StandaloneInterface::Standalone* gStandaloneInterface = nullptr;
std::int32_t gStandaloneStatusBarHeight = 0;
bool gShowStandaloneStatusBar = true;
