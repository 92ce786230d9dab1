/*
 * Builds a module's port tables and connects its inputs to their own storage. Each Declare
 * operation ends in DeclarePort, which turns the port's address into an id, asks the DSP object
 * for the registered name and stores the description; inputs also join a list that keeps
 * declaration order. Ids and names both depend on the DSP object, so it must be attached before
 * the first declaration. InitInputPointers comes last, when the descriptions exist.
 */
#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace Voltarium
{

// The DSP pointer is still null here; AttachDSP has to run before any port is declared.
Module::Module(SynthState& owner) : _synthState(&owner) {}

Module::~Module() = default;

void Module::SetTypeAndVersion(const std::string& typeName, std::uint32_t stateVersion)
{
    _typeName = typeName;
    _stateVersion = stateVersion;
}

void Module::PostCreate() {}

void Module::SetupUpgradedModuleAfterConnections(SynthState&, unsigned) {}

void Module::SaveStrings(std::unordered_map<std::string, std::string>&) {}

void Module::SaveData(std::vector<char>&) {}

std::string Module::PortName(IoId id) const
{
    return nd4::GetIONameById(*_dsp, static_cast<std::int64_t>(id));
}

template <typename Desc, typename Port>
std::pair<Desc&, bool> Module::DeclarePort(std::unordered_map<IoId, Desc>& table, NameMap& nameMap, Port& port,
                                           const std::string& displayName, const char* duplicatePortFormat)
{
    // The id is the port's distance from the start of the DSP object: a port 64 bytes in gets id
    // 64, on each declaration alike.
    const IoId id = IoIdOf(port);
    if (auto found = table.find(id); found != table.end())
    {
        kx4::os::LogText(duplicatePortFormat, displayName.c_str());
        // False tells the callers to skip the list entry and the starting values, so a repeated
        // declaration cannot overwrite what the first one stored.
        return {found->second, false};
    }
    // Looked up before any table changes, so a throw for an unregistered port leaves the tables as
    // they were.
    const std::string portName = PortName(id);
    // The second test spans all kinds, so an LED named like a CV input is reported too.
    if (nameMap.count(portName) != 0 || _ioNames.count(portName) != 0)
    {
        // Every kind reports this with the same text. The name keeps designating the first port.
        kx4::os::LogText(
            "Error in Module::DeclareCVInput: module already contains an input or output called %s.\n",
            portName.c_str());
    }
    // emplace leaves an existing entry alone, so a second port of the same kind is stored under
    // its id but cannot be found by name. If the clash is with another kind, this map has no such
    // name yet and takes it.
    nameMap.emplace(portName, id);
    _ioNames.insert(portName);

    // Rehashing an unordered_map does not move its elements, which keeps the returned reference
    // and the pointers in the input lists valid as more ports are declared.
    Desc& desc = table.try_emplace(id).first->second;
    desc.port = &port;
    desc.displayName = displayName;
    return {desc, true};
}

template <typename Desc, typename Port>
std::pair<Desc&, bool> Module::DeclareInputPort(std::unordered_map<IoId, Desc>& table, std::vector<Desc*>& list,
                                                NameMap& nameMap, Port& port, const std::string& displayName,
                                                const char* duplicatePortFormat)
{
    auto declared = DeclarePort(table, nameMap, port, displayName, duplicatePortFormat);
    // Adding a repeated declaration would make the per-block walk visit the same input twice.
    if (declared.second)
        list.push_back(&declared.first);
    return declared;
}

VarInputDesc& Module::DeclareCVInput(const std::string& displayName, nd4::InputVar& port)
{
    auto [desc, isNew] = DeclareInputPort(
        _varInputs, _varInputList, _varInputNameMap, port, displayName,
        "DeclareCVInput: trying to attach two inputs to the same InputVar (called with displayName %s)\n");
    if (isNew)
    {
        // The value the DSP object starts with becomes the input's own value. It has to be read
        // now, because InitInputPointers later points source at the description's output.
        desc.value = *port.source;
        desc.slotCount = desc.slots.size();
    }
    return desc;
}

AudioInputDesc& Module::DeclareAudioInput(const std::string& displayName, nd4::InputBuffer& port)
{
    auto [desc, isNew] = DeclareInputPort(
        _audioInputs, _audioInputList, _audioInputNameMap, port, displayName,
        "DeclareAudioInput: trying to attach two inputs to the same InputBuffer (called with displayName %s)\n");
    if (isNew)
    {
        // The level an unconnected input reads, seen through any forwarding to a composite's input.
        const nd4::InputBuffer* last = &port;
        // If the port forwards to A and A to B, the level comes from B; a default source on the
        // port or on A is ignored.
        while (last->forward != nullptr)
        {
            last = last->forward;
        }
        // Only the first sample is read, and an input without a default source gets 0.
        desc.defaultLevel = last->defaultSource != nullptr ? last->defaultSource->samples[0] : 0.0f;
    }
    return desc;
}

MidiInputDesc& Module::DeclareMidiInput(const std::string& displayName, nd4::InputMidi& port)
{
    return DeclareInputPort(
               _midiInputs, _midiInputList, _midiInputNameMap, port, displayName,
               "DeclareMidiInput: trying to attach two inputs to the same InputBuffer (called with displayName %s)\n")
        .first;
}

CVOutputDesc& Module::DeclareCVOutput(const std::string& displayName, nd4::OutputVar& port)
{
    // Outputs go straight to DeclarePort, as no ordered list is kept for them.
    return DeclarePort(
               _cvOutputs, _cvOutputNameMap, port, displayName,
               "DeclareCVOutput: trying to attach two outputs to the same OutputVar (called with displayName %s)\n")
        .first;
}

LedDesc& Module::DeclareLed(const std::string& displayName, nd4::OutputLed& port)
{
    return DeclarePort(_leds, _ledNameMap, port, displayName,
                       "DeclareLed: trying to attach two outputs to the same OutputLed (called with displayName %s)\n")
        .first;
}

AudioOutputDesc& Module::DeclareAudioOutput(const std::string& displayName, nd4::OutputBuffer& port)
{
    return DeclarePort(
               _audioOutputs, _audioOutputNameMap, port, displayName,
               "DeclareAudioOutput: trying to attach two inputs to the same InputBuffer (called with displayName %s)\n")
        .first;
}

MidiOutputDesc& Module::DeclareMidiOutput(const std::string& displayName, nd4::OutputMidi& port)
{
    return DeclarePort(
               _midiOutputs, _midiOutputNameMap, port, displayName,
               "DeclareMidiOutput: trying to attach two inputs to the same OutputMidi (called with displayName %s)\n")
        .first;
}

void Module::InitInputPointers()
{
    for (auto& [id, desc] : _varInputs)
    {
        // From here on the DSP object reads the gathered output instead of its initial source. An
        // input declared after this loop would keep the old one.
        desc.port->source = &desc.output;
        desc.valueSource = &desc.value;
        for (ModulationSlot& slot : desc.slots)
        {
            slot.amountSource = &slot.amount;
            // Every slot goes back to its unconnected storage, so running this again on a
            // connected module would drop its modulation sources.
            slot.source = &slot.unconnected;
        }
    }
    for (auto& [id, desc] : _audioInputs)
    {
        // Audio inputs need only their attenuator set here; the port itself is not redirected.
        desc.attenuatorSource = &desc.attenuator;
    }
}

} // namespace Voltarium
