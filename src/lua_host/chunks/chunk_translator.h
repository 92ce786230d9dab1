#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Walks a precompiled chunk function by function and re-emits it in another layout: a different string-length
// width, byte order or stripping. Both the system's format and Lua's native one are read and written with it.

namespace orx::chunk
{

// What makes a chunk unreadable; each has the text that load errors carry.
enum class Fault
{
    kUnexpectedEnd,
    kBadHeader,
    kBadInteger,
    kBadConstant,
    kBadCode,
    kTooDeep,
};

const char* FaultText(Fault fault);

struct FaultError
{
    Fault fault;
};

constexpr std::size_t kHeaderSize = 12;
// Lua 5.1 limits nested C calls, and with them nested functions in a chunk, to this depth.
constexpr int kMaxNesting = 200;

struct Layout
{
    bool swapBytes = false;     // values are stored in the other byte order than this machine's
    std::size_t lengthSize = 4; // width of a string length: 4 in the system's format, sizeof(size_t) natively
};

// Receives the translated bytes. Returns non-zero to stop the walk; that status is handed back.
using Sink = std::function<int(const void* bytes, std::size_t size)>;

struct Options
{
    bool strip = false;
    // Reading untrusted input: string constants must be present (a zero length is malformed) and absent local or
    // upvalue names are written as empty names, so that nothing downstream meets a missing string.
    bool checked = true;
};

// Translates the functions that follow the header (`body`, `size` bytes) from `from` to `to` into `sink`.
// Throws FaultError for malformed input. Returns the first non-zero sink status, or 0.
int TranslateBody(const unsigned char* body, std::size_t size, Layout from, Layout to, const Options& options,
                  const Sink& sink);

bool IsLittleEndianMachine();

} // namespace orx::chunk
