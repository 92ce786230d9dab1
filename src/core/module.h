#pragma once

// The engine's module layer in one include: the module base with its I/O descriptions and saved values, the
// wrapper that embeds an nd4 object, and the optional service bases.

#include "core/module_io.h"
#include "core/module_services.h"
#include "core/module_user_values.h"
#include "core/module_wrapper.h"
#include "core/rc.h"
#include "core/synth_state.h"
#include "core/voltarium_module.h"
