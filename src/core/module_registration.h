#pragma once

#include "core/module_factory.h"

namespace Voltarium
{

/** How a module source file registers itself. It defines two static objects, one for its types and, with the rack
    GUI, one for its panels; each runs its function once, while the program starts, holding the factory lock:

        static const Voltarium::ModuleRegistration myModuleRegistration([](Voltarium::ModuleFactory& factory) {
            factory.RegisterModuleType(&Voltarium::CreateModuleObject<MyModule>, "MyModule", "My Module",
                                       "My Module", "Voltarium", {"Mixers"}, 1);
        });

    Each object is named after its source file: a unity build compiles several sources as one unit, where two
    file-local objects of one name would clash. The module sources are linked as objects, never from a static
    library, which would drop these objects. */
class ModuleRegistration
{
public:
    using Registrar = void (*)(ModuleFactory& factory);

    explicit ModuleRegistration(Registrar registrar)
    {
        orx::ScopedMutexLock lock(ModuleFactory::GetLock());
        registrar(ModuleFactory::GetInstance());
    }
};

} // namespace Voltarium
