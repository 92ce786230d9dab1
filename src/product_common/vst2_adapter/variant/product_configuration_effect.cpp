/*
 * Identifies the effect build; gIsEffectBuild being true lets setBypass record requests and canDo
 * offer bypass.
 */
#include "product_common/vst2_adapter/product_configuration.h"

const char* const gProductName = "Voltarium KX-4 Effect";
const VstInt32 gUniqueId = CCONST('1', 'R', '7', 'A');
const bool gIsEffectBuild = true;
const char* const gVendorName = "Orrexa";
const char* const gShortProductName = "Voltarium KX4";
const VstInt32 gVendorVersion = 0x20002;
