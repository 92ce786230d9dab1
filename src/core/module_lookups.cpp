// Access to a module's inputs and outputs by current port name, for panels, automation and module files.
#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace Voltarium
{

namespace
{

// Name map, then io id, then table; null when either step finds nothing.
template <typename Desc>
Desc* Find(const Module::NameMap& names, std::unordered_map<Module::IoId, Desc>& table, const std::string& name)
{
    const auto id = names.find(name);
    if (id == names.end())
    {
        return nullptr;
    }
    const auto desc = table.find(id->second);
    // The address of an unordered_map element survives a rehash, so the pointer holds until that
    // entry is erased or the table goes away.
    return desc != table.end() ? &desc->second : nullptr;
}

} // namespace

VarInputDesc* Module::GetVarInputDesc(const std::string& name)
{
    return Find(_varInputNameMap, _varInputs, name);
}

// Points at the stored value itself, which SetInputValue and GetInputValue access through
// StoreShared and LoadShared rather than by plain reads and writes.
float* Module::GetCVInputValuePointer(const std::string& name)
{
    VarInputDesc* desc = GetVarInputDesc(name);
    return desc != nullptr ? &desc->value : nullptr;
}

float* Module::GetModulationAmountPointer(const std::string& name, std::size_t index)
{
    VarInputDesc* desc = GetVarInputDesc(name);
    // The null test must come first, since the bound is read from the description. The index
    // counts from zero, so one equal to the number of slots already gives null.
    if (desc == nullptr || index >= desc->slots.size())
    {
        return nullptr;
    }
    return &desc->slots[index].amount;
}

float* Module::GetLedValuePointer(const std::string& name)
{
    LedDesc* desc = Find(_ledNameMap, _leds, name);
    // Only the description is tested; its port is followed as it stands, so a described LED needs
    // its port set before this is called. GetCVOutputValuePointer relies on the same.
    return desc != nullptr ? desc->port->valuePtr : nullptr;
}

float* Module::GetCVOutputValuePointer(const std::string& name)
{
    CVOutputDesc* desc = Find(_cvOutputNameMap, _cvOutputs, name);
    return desc != nullptr ? desc->port->valuePtr : nullptr;
}

float* Module::GetAudioInputAttenuatorPointer(const std::string& name)
{
    AudioInputDesc* desc = Find(_audioInputNameMap, _audioInputs, name);
    return desc != nullptr ? &desc->attenuator : nullptr;
}

// Tries the CV inputs first, so a name found in both tables sets the CV value and leaves the
// attenuator alone. A name found in neither is logged and changes nothing.
void Module::SetInputValue(const std::string& name, float value)
{
    if (float* cv = GetCVInputValuePointer(name))
    {
        StoreShared(*cv, value);
    }
    else if (float* attenuator = GetAudioInputAttenuatorPointer(name))
    {
        StoreShared(*attenuator, value);
    }
    else
    {
        kx4::os::LogText("Error in Module::SetInputValue: no CV input or audio input attenuator called %s\n",
                               name.c_str());
    }
}

// Covers CV inputs only: an audio input's name, which SetInputValue accepts, is logged here and
// gives 0. As 0 can also be a real value, HasCVInput is the way to tell the two apart.
float Module::GetInputValue(const std::string& name)
{
    if (const float* cv = GetCVInputValuePointer(name))
    {
        return LoadShared(*cv);
    }
    kx4::os::LogText("Error in Module::GetInputValue: no CV input called %s\n", name.c_str());
    return 0.0f;
}

bool Module::HasAudioInput(const std::string& name) const
{
    return _audioInputNameMap.count(name) != 0;
}

bool Module::HasCVInput(const std::string& name) const
{
    return _varInputNameMap.count(name) != 0;
}

} // namespace Voltarium
