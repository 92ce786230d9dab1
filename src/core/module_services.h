#pragma once

#include <cstddef>

#include "core/synth_state.h"
#include "duredod4/duredod4.h"

namespace Voltarium
{

/* Optional second bases. A module that needs one of these services derives from its ModuleWrapper first and from
   the service class second; the engine finds the service with a dynamic cast from Module. */

/** A module that receives the host's MIDI: the graph points the returned port at its per-block MIDI output. */
class MidiInputModule
{
public:
    virtual ~MidiInputModule() = default;
    virtual nd4::InputMidi* GetMidiInput() = 0;
};

/** A module that follows the host transport: receives, once, the graph's transport record, which lives as long
    as the graph. */
class ExternalSyncModule
{
public:
    virtual ~ExternalSyncModule() = default;
    virtual void SetTransport(const SynthState::TransportInfo* transport) = 0;
};

/** A module that uses the patch-wide MIDI settings: receives the graph's current record whenever they change. */
class GlobalMidiSettingsConsumer
{
public:
    virtual ~GlobalMidiSettingsConsumer() = default;
    virtual void SetGlobalMidiSettings(const GlobalMidiSettings* settings) = 0;
};

/** A module that takes host audio input. The engine calls SetInputBuffers every block with host input, on the
    audio thread; it forwards the buffers to the module's nd4 object as the request "io.setInputBuffers". */
class AudioInputModule
{
public:
    virtual ~AudioInputModule() = default;
    virtual void SetInputBuffers(float** buffers, std::size_t channels) noexcept;

private:
    /** This object as a Module, found by the first call (once construction is over) and kept: a cast per block
        would cost more than the request itself. */
    Module* _module = nullptr;
};

} // namespace Voltarium
