#pragma once

#include "duredod4/ports/audio_ports.h"
#include "duredod4/ports/cv_ports.h"
#include "duredod4/ports/io_kind.h"
#include "duredod4/ports/io_registration.h"
#include "duredod4/ports/midi_ports.h"
#include "duredod4/ports/module_base.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The port registry: one per nd4 class, shared by every object of the class. It maps port names to io ids (byte
// offsets inside the object) and kinds. The first object of a class fills it while its constructor builds the
// ports; the second object's first registration finds the name already there and marks the registry complete, so
// from then on registering costs one flag test.
//
// Lookups are for wiring and set-up, never for per-sample work.

namespace nd4
{

struct IORegistry
{
    struct Port
    {
        IOId ioId;
        IOKind kind;
    };
    struct Array
    {
        IOId firstId;
        int64_t count;
        int64_t stride;
        IOKind kind;
    };
    struct Matrix
    {
        IOId firstId;
        int64_t rows;
        int64_t columns;
        int64_t stride;
        IOKind kind;
    };

    std::map<std::string, Port, std::less<>> ioByName;
    // The first name registered at an id keeps it.
    std::map<IOId, std::string> nameById;
    std::map<std::string, Array, std::less<>> arrays;
    std::map<std::string, Matrix, std::less<>> matrices;
    std::map<IOId, IOKind> kindById;
    // Set when a registration meets a name already present; every later registration returns at once. Atomic
    // because a second object may be constructed while the audio thread reads the filled maps.
    std::atomic<bool> complete{false};
};

// The registry of the object's most-derived class, created empty on first use and kept until process exit. Classes
// are told apart by the name of their type, so two classes of one name in different anonymous namespaces share a
// registry: give every nd4 class a unique qualified name.
IORegistry& GetIORegistry(const ModuleBase& object);
bool IsIORegistryComplete(const ModuleBase& object);

// Name or id not registered: std::out_of_range "map::at:  key not found".
IOId GetIOIdByName(const ModuleBase& object, std::string_view name);
const std::string& GetIONameById(const ModuleBase& object, IOId id);
IOKind GetIOTypeByName(const ModuleBase& object, std::string_view name);

// The port at object + id. An id not registered (including one that points into a port rather than at its start)
// throws std::out_of_range "map::at:  key not found"; an id of another kind throws std::runtime_error
// "asked for io type N but found io type M for io with id ID".
InputBuffer& GetInputBuffer(ModuleBase& object, IOId id);
OutputBuffer& GetOutputBuffer(ModuleBase& object, IOId id);
InputVar& GetInputVar(ModuleBase& object, IOId id);
OutputVar& GetOutputVar(ModuleBase& object, IOId id);
InputMidi& GetInputMidi(ModuleBase& object, IOId id);
OutputMidi& GetOutputMidi(ModuleBase& object, IOId id);

// Sets the first-read marker of every CV input registered for the object's class to 1 (adopted ones included).
// Part of ModuleBase::Reset; it walks the class's id table and never allocates.
void SetFirstReadMarkers(ModuleBase& object) noexcept;

// Every port of one kind, as (name, port) in name order.
template <typename Port>
using PortList = std::vector<std::pair<std::string, Port*>>;

PortList<InputVar> GetInputVars(ModuleBase& object);
PortList<OutputVar> GetOutputVars(ModuleBase& object);
PortList<InputBuffer> GetInputBuffers(ModuleBase& object);
PortList<OutputBuffer> GetOutputBuffers(ModuleBase& object);
PortList<InputMidi> GetInputMidis(ModuleBase& object);
PortList<OutputMidi> GetOutputMidis(ModuleBase& object);

// The name under which an embedded object's port is published in its parent:
// 1. a replacement from `renames` applies first;
// 2. a non-empty prefix goes after a leading "in" (tested first) or "out", else in front;
// 3. a non-empty suffix is appended, after an "_" when the name ends and the suffix begins with a digit.
// inAudio + prefix Left -> inLeftAudio; gain + prefix Left -> Leftgain; inAudio1 + suffix 2 -> inAudio1_2.
std::string ComposeIOName(const std::string& name, const std::string& prefix, const std::string& suffix,
                          const IORenameMap& renames);

// Registers every port of the embedded object's class (CV inputs, CV outputs, audio inputs, audio outputs, MIDI
// inputs, MIDI outputs; each kind in name order) in the parent's class registry at its offset inside the parent,
// under the composed name. Call while the parent's registry is not yet complete; an embedded class that no
// registering object has filled yet adopts nothing.
void AdoptSubModuleIO(ModuleBase& parent, ModuleBase& embedded, const std::string& prefix, const std::string& suffix,
                      const IORenameMap& renames);

// The same for audio inputs, then audio outputs, with the decimal channel number as suffix.
void AdoptChannelAudioIO(ModuleBase& parent, ModuleBase& embedded, const std::string& prefix, int channel,
                         const IORenameMap& renames);

} // namespace nd4
