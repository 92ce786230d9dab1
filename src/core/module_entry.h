#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>

namespace Voltarium
{

class Module;
class AudioInputModule;

/** The graph's record of one module.

    The editing thread owns the connection records and the removed mark. The links belong to the audio side: they
    change only while operations are applied, and place the entry either in the running list (rendered every
    block) or, after removal, in the retiring list (kept alive until the audio thread has finished with it). */
struct ModuleEntry
{
    /** A wired input: ordered by modulation index, then by input name byte by byte. */
    struct Key
    {
        std::int64_t modulationIndex = 0;
        std::string input;
        auto operator<=>(const Key&) const = default;
    };

    /** Where a wired input takes its signal from. */
    struct Source
    {
        ModuleEntry* producer = nullptr;
        std::string output;
    };

    Module* module = nullptr;
    AudioInputModule* audioInput = nullptr; ///< the module's host-audio service, if it has one
    bool terminal = false;                  ///< no CV, audio or MIDI output: pulled from the terminal list
    bool removed = false;                   ///< RemoveModule ran; no further edits are accepted

    std::map<Key, Source> incoming;

    ModuleEntry* previous = nullptr;
    ModuleEntry* next = nullptr;
};

} // namespace Voltarium
