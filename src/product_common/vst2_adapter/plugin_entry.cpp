// The instance the library's VSTPluginMain hands to the host. The entry point catches what the constructor throws
// and answers null, writing the reason to the standard error stream.

#include "product_common/vst2_adapter/platform2_vst_plugin.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new Platform2VSTPlugIn(audioMaster);
}
