#pragma once

// Text between the engine (UTF-8) and the VST 3 host (UTF-16), cut to the host's fields at code-point boundaries so
// that no half character ever reaches either side.

#include "pluginterfaces/base/ftypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kx4::vst3
{

/** Decodes UTF-8 into `out`, which holds `capacity` units including the terminating zero. Malformed bytes become
    U+FFFD; a character that does not fit whole is left out with everything after it. */
void Utf8ToUtf16(std::string_view text, Steinberg::char16* out, std::size_t capacity) noexcept;

/** Encodes UTF-16 (up to the first zero or `maxUnits` units) as UTF-8 of at most `maxBytes` bytes. Unpaired
    surrogates become U+FFFD; a character that does not fit whole is left out with everything after it. */
std::string Utf16ToUtf8(const Steinberg::char16* text, std::size_t maxUnits, std::size_t maxBytes);

} // namespace kx4::vst3
