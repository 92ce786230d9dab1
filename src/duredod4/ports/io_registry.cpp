/*
 * Keeps one table of ports per module class and turns port names and ids into addresses inside a
 * given object. Port constructors fill the table while the first object of a class is built; the
 * first name met a second time marks it complete, and later registrations return early. Lookups
 * read the table without creating one, check the kind where a typed port is wanted, and add the
 * stored offset to the object's start. Composite modules register the ports of embedded objects
 * again, under composed names and their own offsets, so an embedded object must have registered
 * its ports first.
 */
#include "duredod4/ports/io_registry.h"

#include "duredod4/ports/diagnostics.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <typeinfo>

namespace nd4
{

namespace
{

// The directory of class registries, keyed by the name of the object's most-derived type.
//
// Classes are added while modules are constructed (on an editing thread), while the audio thread may look up
// classes already present (wiring operations, Reset). Readers must never wait, so the directory is an append-only
// list published through an atomic head: readers walk it without a lock, writers serialise on a mutex and look
// again before adding. Entries are never removed while the code runs, so a registry reference stays valid until
// the static objects are destroyed; then the directory goes with them. That happens at process exit, and also
// each time a host unloads a plug-in library holding this code: kept, the entries would outlive the only pointer
// to them and be lost with every unload. No module may exist by then. The globals are constant-initialised, which
// makes concurrent first use safe.
struct DirectoryEntry
{
    std::string typeName;
    IORegistry registry;
    // Set before the entry is published and left alone afterwards, which lets readers follow it
    // without a lock.
    DirectoryEntry* next = nullptr;
};

// The release store in FindOrCreateRegistry pairs with the acquire load in FindRegistry: a reader
// that sees an entry also sees its finished typeName and next.
constinit std::atomic<DirectoryEntry*> directoryHead{nullptr};
constinit std::mutex directoryInsertion;

// Holds no data; it exists so that its destructor frees the list when static objects are
// destroyed.
struct DirectoryOwner
{
    constexpr DirectoryOwner() noexcept = default;
    ~DirectoryOwner()
    {
        // Taking the whole list in one exchange leaves the head null, so a later search finds an
        // empty directory instead of freed entries.
        DirectoryEntry* entry = directoryHead.exchange(nullptr, std::memory_order_acq_rel);
        while (entry != nullptr)
        {
            // Must be read before the delete, since the pointer lives inside the entry.
            DirectoryEntry* const next = entry->next;
            delete entry;
            entry = next;
        }
    }
    DirectoryOwner(const DirectoryOwner&) = delete;
    DirectoryOwner& operator=(const DirectoryOwner&) = delete;
};

constinit DirectoryOwner directoryOwner;

// typeid reads the dynamic type through the reference. While a constructor runs, that is the class
// under construction, so a port registered by a base class's constructor is filed under the base
// class's name.
const char* TypeName(const ModuleBase& object) noexcept
{
    return typeid(object).name();
}

// Walks the list linearly and compares the name's text. Using strcmp on the raw pointer avoids
// building a std::string, so the search does not allocate.
IORegistry* FindRegistry(const char* typeName) noexcept
{
    for (DirectoryEntry* entry = directoryHead.load(std::memory_order_acquire); entry != nullptr; entry = entry->next)
    {
        if (std::strcmp(entry->typeName.c_str(), typeName) == 0)
        {
            return &entry->registry;
        }
    }
    return nullptr;
}

IORegistry& FindOrCreateRegistry(const char* typeName)
{
    if (IORegistry* found = FindRegistry(typeName))
    {
        return *found;
    }
    std::lock_guard<std::mutex> lock(directoryInsertion);
    // Another thread may have added the same class between the search above and taking the lock;
    // without this second look the class could get two registries.
    if (IORegistry* found = FindRegistry(typeName))
    {
        return *found;
    }
    auto* entry = new DirectoryEntry;
    entry->typeName = typeName;
    // Relaxed is enough here because the mutex already orders this load after the previous
    // writer's store. The entry is filled in completely before the store below makes it visible.
    entry->next = directoryHead.load(std::memory_order_relaxed);
    directoryHead.store(entry, std::memory_order_release);
    return entry->registry;
}

// Lookups use this so that they never add to the directory (and never allocate) on the audio thread. A class with
// no entry yet has no ports to find.
const IORegistry& RegistryForLookup(const ModuleBase& object) noexcept
{
    if (const IORegistry* found = FindRegistry(TypeName(object)))
    {
        return *found;
    }
    // Shared by every class without an entry: searches in it find nothing, so name and id lookups
    // throw and port lists come back empty.
    static const IORegistry empty;
    return empty;
}

const char* const kKeyNotFound = "map::at:  key not found";

/** The value at key, or std::out_of_range with the text map::at throws; unlike map::at it takes a string_view for
    a string key. */
template <typename Map, typename Key>
const typename Map::mapped_type& FindOrThrow(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    if (found == map.end())
    {
        throw std::out_of_range(kKeyNotFound);
    }
    // A reference into the map, not a copy; GetIONameById hands it on to its caller, who may keep
    // it as long as the registry exists.
    return found->second;
}

// Registration subtracts this address and lookup adds it back, so both must use this function. The
// ModuleBase part need not lie at the start of the object.
const char* ObjectStart(const ModuleBase& object) noexcept
{
    // The most-derived object, also while its constructor runs.
    return static_cast<const char*>(dynamic_cast<const void*>(&object));
}

// For an object starting at 0x1000 with a port at 0x1240 the id is 0x240, or 576. PortAt adds 576
// to the start of another object of the class to reach the same port there.
IOId OffsetOf(const ModuleBase& owner, const void* port)
{
    return static_cast<const char*>(port) - ObjectStart(owner);
}

// An unknown id throws std::out_of_range and an id of another kind throws std::runtime_error. The
// kind has to be checked first because the cast at the end verifies nothing.
template <typename Port>
Port& PortAt(ModuleBase& object, IOId id, IOKind wanted)
{
    const IOKind kind = FindOrThrow(RegistryForLookup(object).kindById, id);
    if (kind != wanted)
    {
        // The kinds appear as their enum numbers: asking for a CV input at id 64, where an audio
        // output lies, gives "asked for io type 2 but found io type 1 for io with id 64".
        throw std::runtime_error("asked for io type " + std::to_string(wanted) + " but found io type " +
                                 std::to_string(kind) + " for io with id " + std::to_string(id));
    }
    return *reinterpret_cast<Port*>(const_cast<char*>(ObjectStart(object)) + id);
}

// Copies the names into the list and points at the ports of this very object, so the pointers are
// good only while it lives.
template <typename Port>
PortList<Port> PortsOfKind(ModuleBase& object, IOKind kind)
{
    PortList<Port> ports;
    for (const auto& [name, port] : RegistryForLookup(object).ioByName)
    {
        if (port.kind == kind)
        {
            ports.emplace_back(name, &PortAt<Port>(object, port.ioId, kind));
        }
    }
    return ports;
}

/** Records a port group under its name the first time. Meeting the name again means the class is registered in
    full: the record must be the same as the first (else the assert at assertLine is reported), and the registry is
    marked complete. */
template <typename Record, typename Same>
void RegisterGroup(ModuleBase& owner, std::map<std::string, Record, std::less<>> IORegistry::*groups,
                   std::string_view name, const Record& record, int assertLine, Same same)
{
    IORegistry& registry = GetIORegistry(owner);
    if (registry.complete.load(std::memory_order_acquire))
    {
        return;
    }
    // The pointer to member selects the arrays or the matrices of the registry, so one body serves
    // both.
    auto& named = registry.*groups;
    const auto found = named.find(name);
    if (found == named.end())
    {
        named.emplace(std::string(name), record);
        return;
    }
    if (!same(found->second, record))
    {
        ReportAssertFailed(kRegistryAssertSource, assertLine);
    }
    // RegisterIO tests the same flag, so a repeated group name also ends the registration of
    // single ports for the class.
    registry.complete.store(true, std::memory_order_release);
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The offsets come from the embedded object's class, but the addresses are taken in this instance,
// which must lie inside the parent for the new ids to hold. With the embedded object 1000 bytes
// into the parent, its port 64 becomes the parent's port 1064.
void AdoptKinds(ModuleBase& parent, ModuleBase& embedded, const std::string& prefix, const std::string& suffix,
                const IORenameMap& renames, std::initializer_list<IOKind> kinds)
{
    const IORegistry& source = RegistryForLookup(embedded);
    const char* embeddedStart = ObjectStart(embedded);
    for (IOKind kind : kinds)
    {
        for (const auto& [name, port] : source.ioByName)
        {
            if (port.kind == kind)
            {
                RegisterIO(parent, embeddedStart + port.ioId, ComposeIOName(name, prefix, suffix, renames), kind);
            }
        }
    }
}

} // namespace

// --- Registration ---------------------------------------------------------------------------------------------------

void RegisterIO(ModuleBase& owner, const void* port, std::string_view name, IOKind kind)
{
    IORegistry& registry = GetIORegistry(owner);
    if (registry.complete.load(std::memory_order_acquire))
    {
        return;
    }
    const IOId id = OffsetOf(owner, port);
    const auto found = registry.ioByName.find(name);
    if (found != registry.ioByName.end())
    {
        // Say the first object registers "inA" at 64 and "outA" at 128. The second object's "inA"
        // matches at 64, so nothing is reported, the registry becomes complete, and "outA" returns
        // at the check above. Names must therefore be unique within a class: a repeat inside the
        // first object would end registration before its remaining ports are recorded.
        if (found->second.ioId != id || found->second.kind != kind)
        {
            ReportAssertFailed(kRegistryAssertSource, kPortAssertLine);
        }
        // Release makes the finished maps visible to a thread that reads the flag as true with
        // acquire.
        registry.complete.store(true, std::memory_order_release);
        return;
    }
    registry.ioByName.emplace(std::string(name), IORegistry::Port{id, kind});
    // try_emplace keeps the first entry for an id. If one offset is registered under two names,
    // both names find the port, but GetIONameById returns the first.
    registry.nameById.try_emplace(id, name);
    registry.kindById.try_emplace(id, kind);
}

// A HybridInputBuffer arrives here too, through its InputBuffer base, and is recorded as an
// ordinary audio input; only its hybrid flag tells the two apart.
void RegisterInputBuffer(ModuleBase& owner, const InputBuffer& port, std::string_view name)
{
    RegisterIO(owner, &port, name, kAudioInput);
}

void RegisterOutputBuffer(ModuleBase& owner, const OutputBuffer& port, std::string_view name)
{
    RegisterIO(owner, &port, name, kAudioOutput);
}

void RegisterInputVar(ModuleBase& owner, const InputVar& port, std::string_view name)
{
    RegisterIO(owner, &port, name, kCVInput);
}

void RegisterOutputVar(ModuleBase& owner, const OutputVar& port, std::string_view name)
{
    RegisterIO(owner, &port, name, kCVOutput);
}

void RegisterInputMidi(ModuleBase& owner, const InputMidi& port, std::string_view name)
{
    RegisterIO(owner, &port, name, kMidiInput);
}

void RegisterOutputMidi(ModuleBase& owner, const OutputMidi& port, std::string_view name)
{
    RegisterIO(owner, &port, name, kMidiOutput);
}

void RegisterArray(ModuleBase& owner, const void* first, int64_t count, int64_t stride, std::string_view name,
                   IOKind kind)
{
    RegisterGroup(owner, &IORegistry::arrays, name, IORegistry::Array{OffsetOf(owner, first), count, stride, kind},
                  kArrayAssertLine, [](const IORegistry::Array& old, const IORegistry::Array& record) {
                      return old.firstId == record.firstId && old.count == record.count &&
                             old.stride == record.stride && old.kind == record.kind;
                  });
}

void RegisterInputVarArray(ModuleBase& owner, const InputVar* first, int64_t count, int64_t stride,
                           std::string_view name)
{
    RegisterArray(owner, first, count, stride, name, kCVInput);
}

void RegisterOutputVarArray(ModuleBase& owner, const OutputVar* first, int64_t count, int64_t stride,
                            std::string_view name)
{
    RegisterArray(owner, first, count, stride, name, kCVOutput);
}

void RegisterInputBufferArray(ModuleBase& owner, const InputBuffer* first, int64_t count, int64_t stride,
                              std::string_view name)
{
    RegisterArray(owner, first, count, stride, name, kAudioInput);
}

void RegisterOutputBufferArray(ModuleBase& owner, const OutputBuffer* first, int64_t count, int64_t stride,
                               std::string_view name)
{
    RegisterArray(owner, first, count, stride, name, kAudioOutput);
}

void RegisterInputMidiArray(ModuleBase& owner, const InputMidi* first, int64_t count, int64_t stride,
                            std::string_view name)
{
    RegisterArray(owner, first, count, stride, name, kMidiInput);
}

void RegisterInputBufferMatrix(ModuleBase& owner, const InputBuffer* first, int64_t rows, int64_t columns,
                               int64_t stride, std::string_view name)
{
    RegisterGroup(owner, &IORegistry::matrices, name,
                  IORegistry::Matrix{OffsetOf(owner, first), rows, columns, stride, kAudioInput}, kMatrixAssertLine,
                  [](const IORegistry::Matrix& old, const IORegistry::Matrix& record) {
                      // The kind is not compared because matrices are recorded as audio inputs
                      // only.
                      return old.firstId == record.firstId && old.rows == record.rows &&
                             old.columns == record.columns && old.stride == record.stride;
                  });
}

// --- Lookups --------------------------------------------------------------------------------------------------------

IORegistry& GetIORegistry(const ModuleBase& object)
{
    // Only the object's type matters here. The first call for a class takes the lock and
    // allocates, so lookups go through RegistryForLookup instead.
    return FindOrCreateRegistry(TypeName(object));
}

// Completion needs a repeated name, so after a single object whose names are all different this is
// still false.
bool IsIORegistryComplete(const ModuleBase& object)
{
    return RegistryForLookup(object).complete.load(std::memory_order_acquire);
}

IOId GetIOIdByName(const ModuleBase& object, std::string_view name)
{
    return FindOrThrow(RegistryForLookup(object).ioByName, name).ioId;
}

const std::string& GetIONameById(const ModuleBase& object, IOId id)
{
    return FindOrThrow(RegistryForLookup(object).nameById, id);
}

IOKind GetIOTypeByName(const ModuleBase& object, std::string_view name)
{
    return FindOrThrow(RegistryForLookup(object).ioByName, name).kind;
}

InputBuffer& GetInputBuffer(ModuleBase& object, IOId id)
{
    return PortAt<InputBuffer>(object, id, kAudioInput);
}

OutputBuffer& GetOutputBuffer(ModuleBase& object, IOId id)
{
    return PortAt<OutputBuffer>(object, id, kAudioOutput);
}

InputVar& GetInputVar(ModuleBase& object, IOId id)
{
    return PortAt<InputVar>(object, id, kCVInput);
}

OutputVar& GetOutputVar(ModuleBase& object, IOId id)
{
    return PortAt<OutputVar>(object, id, kCVOutput);
}

InputMidi& GetInputMidi(ModuleBase& object, IOId id)
{
    return PortAt<InputMidi>(object, id, kMidiInput);
}

OutputMidi& GetOutputMidi(ModuleBase& object, IOId id)
{
    return PortAt<OutputMidi>(object, id, kMidiOutput);
}

void SetFirstReadMarkers(ModuleBase& object) noexcept
{
    char* start = const_cast<char*>(ObjectStart(object));
    // Goes through the ids directly instead of through PortAt, which would search again for each
    // port and can throw, while this function is noexcept.
    for (const auto& [id, kind] : RegistryForLookup(object).kindById)
    {
        if (kind == kCVInput)
        {
            // Until the next Read, PreviousFirstReadAware returns the current value. With a last
            // value of 2 and a source now at 5 it gives 5, so the block after a reset sees no
            // jump.
            reinterpret_cast<InputVar*>(start + id)->firstReadMarker = 1.0f;
        }
    }
}

PortList<InputVar> GetInputVars(ModuleBase& object)
{
    return PortsOfKind<InputVar>(object, kCVInput);
}

PortList<OutputVar> GetOutputVars(ModuleBase& object)
{
    return PortsOfKind<OutputVar>(object, kCVOutput);
}

PortList<InputBuffer> GetInputBuffers(ModuleBase& object)
{
    return PortsOfKind<InputBuffer>(object, kAudioInput);
}

PortList<OutputBuffer> GetOutputBuffers(ModuleBase& object)
{
    return PortsOfKind<OutputBuffer>(object, kAudioOutput);
}

PortList<InputMidi> GetInputMidis(ModuleBase& object)
{
    return PortsOfKind<InputMidi>(object, kMidiInput);
}

PortList<OutputMidi> GetOutputMidis(ModuleBase& object)
{
    return PortsOfKind<OutputMidi>(object, kMidiOutput);
}

// --- Composition ----------------------------------------------------------------------------------------------------

std::string ComposeIOName(const std::string& name, const std::string& prefix, const std::string& suffix,
                          const IORenameMap& renames)
{
    std::string result = name;
    // The rename matches the whole original name and comes first, so the prefix and suffix are
    // applied to the new name.
    if (const auto renamed = renames.find(name); renamed != renames.end())
    {
        result = renamed->second;
    }
    if (!prefix.empty())
    {
        // The prefix goes behind the direction word so that the name still starts with it:
        // "inFreq" with prefix "Lfo" becomes "inLfoFreq".
        if (result.starts_with("in"))
        {
            result = "in" + prefix + result.substr(2);
        }
        else if (result.starts_with("out"))
        {
            result = "out" + prefix + result.substr(3);
        }
        else
        {
            result = prefix + result;
        }
    }
    if (!suffix.empty())
    {
        // The underscore keeps two numbers apart: "in1" with suffix "2" gives "in1_2", while "in"
        // with suffix "12" gives "in12". The empty test guards back(), which is undefined on an
        // empty string.
        if (!result.empty() && IsDecimalDigit(result.back()) && IsDecimalDigit(suffix.front()))
        {
            result += '_';
        }
        result += suffix;
    }
    return result;
}

// Call it once the embedded object is constructed; before that its class may have no ports
// recorded to adopt.
void AdoptSubModuleIO(ModuleBase& parent, ModuleBase& embedded, const std::string& prefix, const std::string& suffix,
                      const IORenameMap& renames)
{
    AdoptKinds(parent, embedded, prefix, suffix, renames,
               {kCVInput, kCVOutput, kAudioInput, kAudioOutput, kMidiInput, kMidiOutput});
}

void AdoptChannelAudioIO(ModuleBase& parent, ModuleBase& embedded, const std::string& prefix, int channel,
                         const IORenameMap& renames)
{
    // The channel number becomes the suffix, so "out" on channel 3 is "out3" and "out1" is
    // "out1_3". CV and MIDI ports are not adopted here.
    AdoptKinds(parent, embedded, prefix, std::to_string(channel), renames, {kAudioInput, kAudioOutput});
}

} // namespace nd4
