#include "standalone/midi_sequencer.h"

#include <alsa/asoundlib.h>

namespace orx
{
namespace
{

void holdBackError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

bool isMidiSequencerPresent()
{
    // ALSA has one error handler for the process; the framework's audio code sets its own, so it is put back.
    const snd_lib_error_handler_t previous = snd_lib_error;
    snd_lib_error_set_handler(&holdBackError);
    snd_seq_t* sequencer = nullptr;
    const bool opened = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) == 0;
    if (opened)
        snd_seq_close(sequencer);
    snd_lib_error_set_handler(previous);
    return opened;
}

} // namespace orx
