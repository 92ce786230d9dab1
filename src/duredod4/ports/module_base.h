#pragma once

#include "duredod4/ports/io_kind.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nd4
{

struct IORegistry;
struct InputVar;
struct OutputVar;
struct InputBuffer;
struct OutputBuffer;
struct InputMidi;
struct OutputMidi;

// Port name -> replacement name, applied when an embedded object's ports are adopted under composed names.
using IORenameMap = std::unordered_map<std::string, std::string>;

// Root of every nd4 DSP object. A concrete class derives from Module<T> (below), holds its ports as plain members
// and computes one block per Process call. The engine calls SetSampleRate, Reset, Process and Message, and
// ReserveForSampleRate before it re-times a running graph.
//
// The nine virtual slots keep this order, and ReserveForSampleRate follows them; SetSampleRate and Reset are shared
// by every class and cannot be overridden.
class ModuleBase
{
public:
    // The rate the object is prepared for.
    float sampleRate;
    // Set after construction and after every Reset. A block body tests and clears it at its very start and then
    // treats the block as the first one.
    bool resetPending;

    explicit ModuleBase(float rate) noexcept : sampleRate(rate), resetPending(true) {}
    virtual ~ModuleBase();

    // Ports point into their own object, so an nd4 object never moves or copies.
    ModuleBase(const ModuleBase&) = delete;
    ModuleBase& operator=(const ModuleBase&) = delete;

    // Does nothing when the rate equals sampleRate (a NaN rate counts as equal); otherwise stores it, calls
    // PrepareForSampleRate, then Reset.
    virtual void SetSampleRate(float rate) final;

    // Sets resetPending and the first-read marker of every CV input registered for this object's class (adopted
    // inputs of embedded objects included), then calls ResetState. Connections and values stay.
    virtual void Reset() final;

    // One block of at most kAudioBufferSize frames; the only processing call the engine makes.
    virtual void Process(std::size_t frames) noexcept = 0;

    // A second block entry that the engine never calls; each class says what it does.
    virtual void ProcessAlternate(std::size_t frames) noexcept = 0;

    // Named request: returns non-zero when the class handled `key` (exact, case-sensitive). The base handles none.
    virtual int Message(const char* key, double value, void* pointer);

    // Recomputes rate-dependent coefficients or re-sizes buffers for sampleRate. Runs only when the rate changes;
    // a constructor leaves the object ready for its construction rate.
    virtual void PrepareForSampleRate();

    // Clears filter, delay and detector state.
    virtual void ResetState();

    // Allocates, off the audio thread, the storage PrepareForSampleRate will need at `rate`, without touching what
    // Process reads; a later PrepareForSampleRate at that rate adopts it instead of allocating (so a graph can be
    // re-timed between two blocks on the audio thread). Storage it replaces is kept until the next call or the
    // object's end. Never runs during a block. The base has nothing rate-sized to allocate.
    virtual void ReserveForSampleRate(float rate);

    // --- Port registry of this object's class (io_registry.h describes each operation) ---------------------------
    IORegistry& GetIORegistry() const;
    bool IsIORegistryComplete() const;

    IOId GetIOIdByName(std::string_view name) const;
    const std::string& GetIONameById(IOId id) const;
    IOKind GetIOTypeByName(std::string_view name) const;

    InputBuffer& GetInputBuffer(IOId id);
    OutputBuffer& GetOutputBuffer(IOId id);
    InputVar& GetInputVar(IOId id);
    OutputVar& GetOutputVar(IOId id);
    InputMidi& GetInputMidi(IOId id);
    OutputMidi& GetOutputMidi(IOId id);

    void RegisterInputVarArray(const InputVar* first, int64_t count, int64_t stride, std::string_view name);
    void RegisterOutputVarArray(const OutputVar* first, int64_t count, int64_t stride, std::string_view name);
    void RegisterInputBufferArray(const InputBuffer* first, int64_t count, int64_t stride, std::string_view name);
    void RegisterOutputBufferArray(const OutputBuffer* first, int64_t count, int64_t stride, std::string_view name);
    void RegisterInputMidiArray(const InputMidi* first, int64_t count, int64_t stride, std::string_view name);
    void RegisterInputBufferMatrix(const InputBuffer* first, int64_t rows, int64_t columns, int64_t stride,
                                   std::string_view name);

    void AdoptSubModuleIO(ModuleBase& embedded, const std::string& prefix, const std::string& suffix,
                          const IORenameMap& renames);
    void AdoptChannelAudioIO(ModuleBase& embedded, const std::string& prefix, int channel, const IORenameMap& renames);
};

// Between ModuleBase and every concrete class T (class T final : public Module<T>). Both block entries end in T:
//   void ProcessBlock(std::size_t frames) noexcept;            // the block body, called by Process
//   void ProcessAlternateBlock(std::size_t frames) noexcept;   // called by ProcessAlternate
// T is constructed with the sample rate as its only argument and builds its ports as members, in declaration
// order; each port registers itself in T's registry. T should be final: ports register under the class whose
// constructor builds them, and lookups use the object's most-derived class. The two entries may be private when T
// befriends Module<T>.
template <typename T>
class Module : public ModuleBase
{
public:
    explicit Module(float rate) noexcept : ModuleBase(rate) {}

    void Process(std::size_t frames) noexcept final { static_cast<T*>(this)->ProcessBlock(frames); }

    void ProcessAlternate(std::size_t frames) noexcept final { static_cast<T*>(this)->ProcessAlternateBlock(frames); }
};

} // namespace nd4
