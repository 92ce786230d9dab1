#pragma once

// The VST 2.4 binary interface between a host and a plug-in, as used by this project: structures, request
// numbers and constants. Pure layout: include it on either side without any framework.

#include "platform/vst2/vst2_events.h"
#include "platform/vst2/vst2_keys.h"
#include "platform/vst2/vst2_opcodes.h"
#include "platform/vst2/vst2_properties.h"
#include "platform/vst2/vst2_strings.h"
#include "platform/vst2/vst2_time_info.h"
#include "platform/vst2/vst2_types.h"
