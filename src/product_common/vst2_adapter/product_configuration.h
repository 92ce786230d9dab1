#pragma once

// What the host is told about the product, for the engine build this library carries. Each plug-in library links
// exactly one of the translation units in variant/, the same build as its engine variant.

#include "platform/vst2/vst2_types.h"

/** Effect name and product string: "Voltarium KX-4 Synth" or "Voltarium KX-4 Effect". */
extern const char* const gProductName;
/** The plug-in id: 'XD2R' (synth) or '1R7A' (effect). */
extern const VstInt32 gUniqueId;
/** True in the effect build: host input, no synth flag, host bypass. */
extern const bool gIsEffectBuild;
extern const char* const gVendorName;
/** Answer to the short product name request: 16 bytes at most. */
extern const char* const gShortProductName;
extern const VstInt32 gVendorVersion;
