/*
 * Stores the host-visible values and passes edits on to the host through the adapter. The calls to
 * the host first ask Quiet, so they fall silent while a HostCall guard lives.
 */
#include "parameters/multi_parameter_storage_vst.h"

#include "platform/vst2/audio_effect_x.h"

#include <cstring>

namespace
{

/** Hosts of this vendor cut longer parameter names themselves, often mid-word. */
std::uint64_t MaxNameLengthFor(AudioEffectX& adapter)
{
    // Zero-filled, so the comparison has a terminated string to read even if the adapter writes
    // nothing.
    char vendor[kVstMaxVendorStrLen] = {};
    return adapter.getHostVendorString(vendor) && std::strcmp(vendor, "MAGIX") == 0 ? 8 : 64;
}

VstInt32 HostIndex(std::uint64_t index)
{
    return static_cast<VstInt32>(index);
}

} // namespace

// The name limit is worked out before the base class is built, so it is fixed for the storage's
// life.
MultiParameterStorageVST::MultiParameterStorageVST(AudioEffectX& adapter)
    : MultiParameterStorage(MaxNameLengthFor(adapter), kVstMaxParamStrLen), adapter_(adapter)
{}

void MultiParameterStorageVST::Resize(std::uint64_t count)
{
    values_.Resize(count);
    MultiParameterStorage::Resize(count);
}

void MultiParameterStorageVST::SetValueAutomated(std::uint64_t index, float value)
{
    // SetValue would ignore such an index by itself, but the host would still be sent it.
    if (index >= values_.GetCount())
    {
        return;
    }
    // Stored before the Quiet test, so a guard mutes the host message and never loses the value.
    SetValue(index, value);
    if (Quiet())
    {
        return;
    }
    // The adapter's setParameter stores into this storage again, which changes nothing.
    adapter_.setParameterAutomated(HostIndex(index), value);
}

void MultiParameterStorageVST::BeginEdit(std::uint64_t index)
{
    if (!Quiet())
    {
        adapter_.beginEdit(HostIndex(index));
    }
}

void MultiParameterStorageVST::EndEdit(std::uint64_t index)
{
    if (!Quiet())
    {
        adapter_.endEdit(HostIndex(index));
    }
}

void MultiParameterStorageVST::InfoChanged()
{
    if (!Quiet())
    {
        adapter_.updateDisplay();
    }
}

void MultiParameterStorageVST::ValuesChanged()
{
    if (!Quiet())
    {
        adapter_.updateDisplay();
    }
}
