// The factory of a plug-in library: the vendor and the one plug-in class of this deliverable.

#include "platform/vst3/module_entry.h"

#include "shells/vst3/deliverable.h"
#include "shells/vst3/generic_vst3_plugin.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace kx4::vst3
{

PluginFactory& ModuleFactory()
{
    // A static object, not a heap one: hosts may hold the factory as long as the library is loaded, and it ends
    // with the library's image, so unloading the library leaves none of its memory behind.
    static PluginFactory factory = [] {
        const Deliverable& deliverable = ThisDeliverable();
        const Steinberg::TUID cid = INLINE_UID(deliverable.classId[0], deliverable.classId[1],
                                               deliverable.classId[2], deliverable.classId[3]);
        const Steinberg::PClassInfo2 info(cid, Steinberg::PClassInfo::kManyInstances, kVstAudioEffectClass,
                                          deliverable.className, 0, deliverable.subCategory, "", "2",
                                          "VST 3.6.7");
        return PluginFactory(Steinberg::PFactoryInfo("Orrexa", "https://www.orrexa.com", "support@orrexa.com",
                                                     Steinberg::PFactoryInfo::kUnicode),
                             {FactoryClass{info, &Steinberg::Vst::GenericVst3Plugin::createInstance}});
    }();
    return factory;
}

} // namespace kx4::vst3
