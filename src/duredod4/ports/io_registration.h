#pragma once

#include "duredod4/ports/io_kind.h"

#include <string_view>

// Registration of ports in their owner's class registry. Port constructors and the port-array constructors call
// these; the engine never does. io_registry.h holds the registry itself and its lookups.

namespace nd4
{

class ModuleBase;
struct InputVar;
struct OutputVar;
struct InputBuffer;
struct OutputBuffer;
struct InputMidi;
struct OutputMidi;

// Registers the port at `port` under `name` with its byte offset in `owner` as io id and `kind`. Once the class
// registry is complete this returns at once. A name already present completes the registry; when it was recorded
// with another id or kind the assertion line (duredod4:36) is written as well.
void RegisterIO(ModuleBase& owner, const void* port, std::string_view name, IOKind kind);

void RegisterInputBuffer(ModuleBase& owner, const InputBuffer& port, std::string_view name);
void RegisterOutputBuffer(ModuleBase& owner, const OutputBuffer& port, std::string_view name);
void RegisterInputVar(ModuleBase& owner, const InputVar& port, std::string_view name);
void RegisterOutputVar(ModuleBase& owner, const OutputVar& port, std::string_view name); // also OutputLed
void RegisterInputMidi(ModuleBase& owner, const InputMidi& port, std::string_view name);
void RegisterOutputMidi(ModuleBase& owner, const OutputMidi& port, std::string_view name);

// Records a group of ports that were registered one by one as well. The first record of a name is kept; a later
// record of the same name completes the registry, after the assertion line (duredod4:68, matrices duredod4:98)
// when any recorded value differs. No lookup reads these records back.
void RegisterArray(ModuleBase& owner, const void* first, int64_t count, int64_t stride, std::string_view name,
                   IOKind kind);
void RegisterInputVarArray(ModuleBase& owner, const InputVar* first, int64_t count, int64_t stride,
                           std::string_view name);
void RegisterOutputVarArray(ModuleBase& owner, const OutputVar* first, int64_t count, int64_t stride,
                            std::string_view name);
void RegisterInputBufferArray(ModuleBase& owner, const InputBuffer* first, int64_t count, int64_t stride,
                              std::string_view name);
void RegisterOutputBufferArray(ModuleBase& owner, const OutputBuffer* first, int64_t count, int64_t stride,
                               std::string_view name);
void RegisterInputMidiArray(ModuleBase& owner, const InputMidi* first, int64_t count, int64_t stride,
                            std::string_view name);
void RegisterInputBufferMatrix(ModuleBase& owner, const InputBuffer* first, int64_t rows, int64_t columns,
                               int64_t stride, std::string_view name);

} // namespace nd4
