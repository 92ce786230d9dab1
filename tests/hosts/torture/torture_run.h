#pragma once

// The steps every torture host takes, whatever the plug-in format: from a seed, one to eight instances made and
// freed, their editors opened and closed in one or several host windows and driven with the server's pointer and
// keyboard, the host taking the focus back, windows hidden and shown, editors closed mid-edit or after their window
// went; meanwhile an audio thread runs every instance with random block sizes, MIDI (well-formed and not),
// transport changes and parameter changes, while the main thread saves and restores state, changes programs,
// parameters and the sample rate.
// After every step the host checks that each call returned within its bound (call_watch.h), that the process is as
// the host set it (process_state.h), that no X error reached its handler, and, when the last instance is gone, that
// no thread but the host's runs. The first fault prints the seed and the step with the line that replays it.
//
// A format supplies its instances through TortureFormat; the program's main hands it to RunTorture.

#include <X11/Xlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace torture
{

using Random = std::mt19937_64;

/** The host's transport as the audio thread moves it; the format reports it to its instances. */
struct Transport
{
    bool playing = false;
    double tempo = 120.0;
    double quarters = 0.0; // position in quarter notes
    double bar = 0.0;      // the current bar's start in quarter notes
    int numerator = 4;
    int denominator = 4;
    std::int64_t frame = 0;
};

/** One MIDI event for a block; `bytes` as the host would send them, well-formed or not. */
struct MidiEvent
{
    int frame;
    std::vector<std::uint8_t> bytes;
};

class TortureFormat
{
public:
    virtual ~TortureFormat() = default;

    /** The number of plug-ins the host can make instances of (the program's --plugin arguments). */
    virtual int Kinds() const = 0;
    /** Whether a block longer than the announced maximum may be run (the format allows the host to). */
    virtual bool BlocksPastMaximum() const { return false; }
    /** Whether restoring state or a program must wait until no block runs (the format forbids both at once). */
    virtual bool StateNeedsQuietAudio() const { return false; }

    // The main thread, with the audio thread kept away from this slot.
    virtual bool Create(int slot, int kind, double rate, int maxBlock, std::string& why) = 0;
    virtual void Destroy(int slot) = 0;
    /** A new rate and block length; an instance that cannot change its rate is replaced by a new one. False, with
        the reason, when the plug-in refused: the slot then holds no instance. */
    virtual bool ChangeRate(int slot, double rate, int maxBlock, std::string& why) = 0;

    // The main thread, while the audio thread runs.
    /** Opens the editor in `frame`; its size in `width` and `height`. False when the plug-in has no editor. */
    virtual bool OpenEditor(int slot, Window frame, int& width, int& height) = 0;
    virtual void CloseEditor(int slot) = 0;
    /** The editor's share of the host's idle time. */
    virtual void IdleEditor(int slot) = 0;
    virtual void SaveAndRestore(int from, int to, Random& random) = 0;
    virtual void ChangeProgram(int slot, Random& random) = 0;
    virtual void HostParameter(int slot, Random& random) = 0;

    // The audio thread.
    /** Runs one block. False when an output came out not finite. */
    virtual bool Process(int slot, int frames, const std::vector<MidiEvent>& midi, const Transport& transport,
                         Random& random) = 0;
};

struct TortureOptions
{
    std::string program;
    std::vector<std::string> plugins;
    std::uint64_t seed = 1;
    int seeds = 1;
    int steps = 200;
    double seconds = 0.0; // a bound on the whole run; 0 for none
    int boundMilliseconds = 20000;
    bool windowManager = false; // openbox on the display, as a musician's desktop has; else a bare server
    bool verbose = false;
};

/** Reads `--seed N --seeds K --steps M --seconds T --bound-ms B --window-manager --verbose --plugin PATH...`;
    exits with usage on anything else. */
TortureOptions ParseTortureOptions(int argc, char** argv);

/** Runs the seeds in turn; prints a summary. 0 when no fault was found, 1 for a fault (its seed and step printed),
    2 when the host could not start. */
int RunTorture(const TortureOptions& options, TortureFormat& format);

} // namespace torture
