/*
 * Identifies the synth build; gIsEffectBuild being false makes setBypass ignore requests and canDo
 * refuse bypass.
 */
#include "product_common/vst2_adapter/product_configuration.h"

const char* const gProductName = "Voltarium KX-4 Synth";
const VstInt32 gUniqueId = CCONST('X', 'D', '2', 'R');
const bool gIsEffectBuild = false;
const char* const gVendorName = "Orrexa";
const char* const gShortProductName = "Voltarium KX4";
const VstInt32 gVendorVersion = 0x20002;
