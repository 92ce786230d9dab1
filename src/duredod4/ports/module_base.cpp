/*
 * Runs the rate-change and reset sequences that nd4 DSP objects share, and gives the overridable
 * hooks their do-nothing defaults. A new rate passes through SetSampleRate to PrepareForSampleRate
 * and then to Reset, which ends in ResetState, so a concrete class supplies only the hooks. The
 * remaining members hand this object to the free registry functions of the same names, which work
 * on the registry shared by its class, so a registration made through one object is seen by its
 * siblings.
 */
#include "duredod4/ports/module_base.h"

#include "duredod4/ports/io_registry.h"

#include <cmath>

namespace nd4
{

ModuleBase::~ModuleBase() = default;

void ModuleBase::SetSampleRate(float rate)
{
    // NaN compares unequal to everything, itself included, so the equality test alone would let it
    // through to be stored and used for coefficients. A repeated rate, such as 48000 on an object
    // already at 48000, returns without a reset, so filter and delay state runs on.
    if (rate == sampleRate || std::isnan(rate))
    {
        return;
    }
    sampleRate = rate;
    // The hook takes no argument and reads sampleRate, so the new rate has to be stored first.
    // Reset comes last so that ResetState clears the buffers at their new size.
    PrepareForSampleRate();
    Reset();
}

void ModuleBase::Reset()
{
    resetPending = true;
    SetFirstReadMarkers(*this);
    // The class's own hook comes last and therefore sees the flag and the markers already set.
    ResetState();
}

int ModuleBase::Message(const char*, double, void*)
{
    return 0;
}

void ModuleBase::PrepareForSampleRate() {}

void ModuleBase::ResetState() {}

void ModuleBase::ReserveForSampleRate(float) {}

// --- Registry operations on this object's class ---------------------------------------------------------------------

IORegistry& ModuleBase::GetIORegistry() const
{
    // The nd4:: qualifier is required here and in the forwarders below: the unqualified name would
    // find the member itself, which hides the free function and does not take the object as an
    // argument.
    return nd4::GetIORegistry(*this);
}

bool ModuleBase::IsIORegistryComplete() const
{
    return nd4::IsIORegistryComplete(*this);
}

IOId ModuleBase::GetIOIdByName(std::string_view name) const
{
    return nd4::GetIOIdByName(*this, name);
}

const std::string& ModuleBase::GetIONameById(IOId id) const
{
    return nd4::GetIONameById(*this, id);
}

IOKind ModuleBase::GetIOTypeByName(std::string_view name) const
{
    return nd4::GetIOTypeByName(*this, name);
}

InputBuffer& ModuleBase::GetInputBuffer(IOId id)
{
    return nd4::GetInputBuffer(*this, id);
}

OutputBuffer& ModuleBase::GetOutputBuffer(IOId id)
{
    return nd4::GetOutputBuffer(*this, id);
}

InputVar& ModuleBase::GetInputVar(IOId id)
{
    return nd4::GetInputVar(*this, id);
}

OutputVar& ModuleBase::GetOutputVar(IOId id)
{
    return nd4::GetOutputVar(*this, id);
}

InputMidi& ModuleBase::GetInputMidi(IOId id)
{
    return nd4::GetInputMidi(*this, id);
}

OutputMidi& ModuleBase::GetOutputMidi(IOId id)
{
    return nd4::GetOutputMidi(*this, id);
}

void ModuleBase::RegisterInputVarArray(const InputVar* first, int64_t count, int64_t stride, std::string_view name)
{
    nd4::RegisterInputVarArray(*this, first, count, stride, name);
}

void ModuleBase::RegisterOutputVarArray(const OutputVar* first, int64_t count, int64_t stride, std::string_view name)
{
    nd4::RegisterOutputVarArray(*this, first, count, stride, name);
}

void ModuleBase::RegisterInputBufferArray(const InputBuffer* first, int64_t count, int64_t stride,
                                          std::string_view name)
{
    nd4::RegisterInputBufferArray(*this, first, count, stride, name);
}

void ModuleBase::RegisterOutputBufferArray(const OutputBuffer* first, int64_t count, int64_t stride,
                                           std::string_view name)
{
    nd4::RegisterOutputBufferArray(*this, first, count, stride, name);
}

void ModuleBase::RegisterInputMidiArray(const InputMidi* first, int64_t count, int64_t stride, std::string_view name)
{
    nd4::RegisterInputMidiArray(*this, first, count, stride, name);
}

void ModuleBase::RegisterInputBufferMatrix(const InputBuffer* first, int64_t rows, int64_t columns, int64_t stride,
                                           std::string_view name)
{
    nd4::RegisterInputBufferMatrix(*this, first, rows, columns, stride, name);
}

void ModuleBase::AdoptSubModuleIO(ModuleBase& embedded, const std::string& prefix, const std::string& suffix,
                                  const IORenameMap& renames)
{
    // This object is the parent, so the names are added to its class's registry and the embedded
    // class's registry is the source.
    nd4::AdoptSubModuleIO(*this, embedded, prefix, suffix, renames);
}

void ModuleBase::AdoptChannelAudioIO(ModuleBase& embedded, const std::string& prefix, int channel,
                                     const IORenameMap& renames)
{
    nd4::AdoptChannelAudioIO(*this, embedded, prefix, channel, renames);
}

} // namespace nd4
