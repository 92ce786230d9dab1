#pragma once

// The nd4 DSP library: the module base, typed ports, port arrays and groups, the per-class port registry and the
// named-request keys. DSP classes include this header.

#include "duredod4/audio_ports.h"
#include "duredod4/cv_ports.h"
#include "duredod4/diagnostics.h"
#include "duredod4/io_kind.h"
#include "duredod4/io_registration.h"
#include "duredod4/io_registry.h"
#include "duredod4/messages.h"
#include "duredod4/midi_ports.h"
#include "duredod4/module_base.h"
#include "duredod4/port_arrays.h"
#include "duredod4/port_groups.h"
