#pragma once

// What a patch may ask of the reader. A product patch stays far inside these bounds (three full-height rows of a
// fixed width hold a few dozen panels); a patch past one of them is refused whole, before anything is built, so
// that text from outside cannot make the reader create modules or rows without end. The writer checks the same
// bounds and refuses to save such a patch, so that nothing is saved that cannot be read back.

#include <cstddef>
#include <optional>
#include <string>

#include "core/llon/llon.h"

namespace Voltarium::PatchLimits
{

/** Patch text longer than this is not parsed. */
constexpr std::size_t kMaxTextBytes = std::size_t{256} << 20;
constexpr std::size_t kMaxRacks = 16;
/** Rack modules of all rows together, and so of each row, counting the system modules the reader adds to row 0.
    A document read from a patch therefore never holds more, and its own patch is never refused. */
constexpr std::size_t kMaxModules = 256;
constexpr std::size_t kMaxConnections = 16384;
/** Type names, display names, port names and the keys of saved strings. */
constexpr std::size_t kMaxNameBytes = 256;
/** All saved strings of a patch together (texts the user typed). Written out, even with every byte escaped, they
    stay far below kMaxTextBytes. */
constexpr std::size_t kMaxSavedStringBytes = std::size_t{16} << 20;
/** Numbers saved for one CV input: its value and its four modulation amounts, with room for more in later
    versions. */
constexpr std::size_t kMaxValuesPerInput = 64;

/** The load message of patch text that is too long to be read. */
std::string TextTooLongMessage();

/** The error of a save refused for a breach: "Patch cannot be saved. " and the breach's load message. */
std::string SaveRefusedMessage(const std::string& breach);

/** The load message for the first bound the patch table breaks (its "racks" and "connections" entries), or
    nothing when it keeps them all. Entries of the wrong kind are left to the reader. */
std::optional<std::string> FindBreach(const orx::Llon& patch);

} // namespace Voltarium::PatchLimits
