// The common headers and the framework's, for the test binaries that see the framework's headers. Should the
// precompiled header not fit a source (the compiler then says so), the source is compiled from this text instead,
// and a binary without the framework's include paths just goes without them.
#pragma once

#include "support/precompiled/common.h"

#if __has_include(<juce_gui_basics/juce_gui_basics.h>)
#include <juce_gui_basics/juce_gui_basics.h>
#endif
