#pragma once

// The private requests between the engine's VST2 adapter and the product's own shells (the standalone program and
// the format wrappers), which host the engine library like any VST2 host does. Both sides include this header, so
// the codes and selectors below are the one definition of the protocol.

#include "platform/vst2/vst2_types.h"

#include <cstddef>
#include <cstdint>

namespace orx::vst2_protocol
{

// ---- Plug-in to host (audioMasterVendorSpecific index) ----------------------------------------------------------

/** Asks whether the host is one of our shells; a shell answers kShellAnswerCode. */
inline constexpr VstInt32 kShellProbe = CCONST('O', 'R', 'X', '?');
/** What a shell answers to kShellProbe. Any other answer means a foreign host. */
inline constexpr VstInt32 kShellAnswerCode = CCONST('O', 'R', 'X', '!');
/** Asks a shell for its format name ("VST3"); ptr is a 64-byte text buffer, a non-zero answer means it was filled. */
inline constexpr VstInt32 kWrapperTypeRequest = CCONST('O', 'R', 'W', 'T');

// ---- Host to plug-in (effVendorSpecific index) --------------------------------------------------------------------

/** The pin layout. value = (pin index << 16) | command; opt selects the list (below); ptr receives the answer. */
inline constexpr VstInt32 kIoDescriptorQuery = 0x69999;
/** Short product name into a 16-byte field (not zero-terminated when full). */
inline constexpr VstInt32 kShortProductNameRequest = 0x6000;
/** Long name of parameter `value`, opt = buffer size; the adapter has none and answers 0. */
inline constexpr VstInt32 kLongParameterNameRequest = 0x6010;

/** How parameter `value` reads to a musician: ptr receives a ParameterFaceRecord. Answers 1 when filled, 0 for
    an index beyond the parameters. */
inline constexpr VstInt32 kParameterFaceRequest = 0x6011;
/** The name of step `opt` (a whole number) of parameter `value`, into ptr: a buffer of kParameterTextSize bytes.
    Answers 1 when filled, 0 for a parameter or step without a name. */
inline constexpr VstInt32 kParameterValueNameRequest = 0x6012;
inline constexpr std::size_t kParameterTextSize = 64;

/** ParameterFaceRecord::flags. */
enum ParameterFaceFlags : std::int32_t
{
    kFaceSwitch = 1 << 0,      ///< two steps, off and on
    kFaceReversed = 1 << 1,    ///< the units run against the normalised value
    kFaceShown = 1 << 2,       ///< hosts list it
    kFaceAutomatable = 1 << 3, ///< hosts may record and play automation of it
    kFaceDescribed = 1 << 4,   ///< the scripts describe it; otherwise it reads as its normalised value or steps
};

/** Answer of kParameterFaceRequest: the scale of kx4::parameters::HostParameterScale, the default in units and the
    unit's text. */
struct ParameterFaceRecord
{
    std::int32_t flags; ///< ParameterFaceFlags
    std::int32_t taper; ///< kx4::parameters::Taper
    std::int32_t steps; ///< values of a stepped parameter; 0 when continuous
    float minimum;
    float maximum;
    float defaultValue;
    char unit[kParameterTextSize]; ///< zero-terminated; empty for none
};

/** The host gave the editor a window of the size in ptr (EditorSize, pixels); 1 when the open editor took it. */
inline constexpr VstInt32 kEditorHostSize = CCONST('O', 'R', 'E', 'S');
/** The smallest editor window into ptr (EditorSize, pixels); 1 when filled, 0 before the editor first opened. */
inline constexpr VstInt32 kEditorMinimumSize = CCONST('O', 'R', 'E', 'M');
/** The host's scale for its windows in opt (1 = 100 %), which every editor of the library takes; 1 when taken. */
inline constexpr VstInt32 kHostScale = CCONST('O', 'R', 'H', 'S');

/** Answer of kEditorMinimumSize, argument of kEditorHostSize. */
struct EditorSize
{
    std::int32_t width;
    std::int32_t height;
};

/** The opt values that select the input or the output pin list. Unusual floats, so that no stray request from a
    foreign host is read as an I/O descriptor query; the shells send exactly these. */
inline constexpr float kInputPinsSelector = 0.898778f;
inline constexpr float kOutputPinsSelector = 0.898008f;

/** I/O descriptor query commands (low 8 bits of value). */
enum IoDescriptorCommand : VstInt32
{
    kPinCount = 1,        ///< ptr: std::int64_t, the number of pins
    kPinName = 2,         ///< ptr: const char*, the pin's name, valid for the life of the process
    kPinChannelCount = 3, ///< ptr: std::int32_t, 1 or 2
    kPinRecord = 4,       ///< ptr: IoPinRecord
};

/** Answer of kPinRecord. */
struct IoPinRecord
{
    std::int32_t channels;
    std::int32_t padding;
    const char* name;
};

} // namespace orx::vst2_protocol
