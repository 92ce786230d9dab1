#include "duredod4/ports/audio_ports.h"
#include "duredod4/ports/midi_ports.h"

namespace nd4
{

// Constant-initialised, so they exist before any module is constructed, whatever the order of static
// initialisation.
constinit OutputBuffer SilentOutputBuffer;
constinit OutputMidi EmptyMidiBuffer;

} // namespace nd4
