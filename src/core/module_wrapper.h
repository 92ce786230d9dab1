#pragma once

#include "core/synth_state.h"
#include "core/voltarium_module.h"

namespace Voltarium
{

/** The base of every concrete module: a Module that embeds one nd4 object of class T, built at the graph's
    sample rate. The module class overrides FillIO to declare its front panel on the ports of GetDSP(). */
template <typename T>
class ModuleWrapper : public Module
{
public:
    explicit ModuleWrapper(SynthState& owner) : Module(owner), _dspObject(owner.GetSampleRate())
    {
        AttachDSP(_dspObject);
    }

    /** Declares the module's I/O; called once by the creator, before InitInputPointers. */
    virtual void FillIO() = 0;

    T& GetDSP() noexcept { return _dspObject; }

    const T& GetDSP() const noexcept { return _dspObject; }

protected:
    T _dspObject;
};

/** What every module type's creator does: builds the module, declares its I/O and wires its inputs to their own
    storage. The caller owns the one reference. */
template <typename ModuleClass>
ModuleClass* CreateModuleObject(SynthState& owner)
{
    auto* module = new ModuleClass(owner);
    module->FillIO();
    module->InitInputPointers();
    return module;
}

} // namespace Voltarium
