#pragma once

// The note-information extension that some VST2 hosts offer through vendor-specific requests: the records an
// instance sends about its keys (colour, key type, name, pressed state) and its answers to the host's own
// questions. Layouts and codes are the extension's; the first byte of every record is the MIDI note.

#include "platform/vst2/vst2_abi.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class AudioEffectX;

namespace orx::nks
{

/** The capability a host answers with non-zero when it offers the extension. */
inline constexpr const char* kHostCapability = "NIMKPIVendorSpecificCallbacks";

// Records sent with audioMasterVendorSpecific(index, record size, record, 0).
inline constexpr VstInt32 kNotePressedRecord = 0x4B490013; // {note; 1 pressed or 0}
inline constexpr VstInt32 kNoteColourRecord = 0x4B490014;  // {note; colour index}
inline constexpr VstInt32 kNoteKeyTypeRecord = 0x4B49001B; // {note; key type index}
inline constexpr VstInt32 kNoteNameRecord = 0x4B490015;    // {note; name of at most 128 bytes and a zero}

inline constexpr std::size_t kMaxNoteNameBytes = 128;
inline constexpr VstIntPtr kNoteNameRecordSize = 1 + kMaxNoteNameBytes + 1;

/** Colour names in index order ("Turquois" is spelled so by the hosts' convention). */
inline constexpr std::array<const char*, 18> kColourNames = {
    "Red",  "Orange", "Light Orange", "Warm Yellow", "Yellow", "Lime",    "Green",   "Mint",    "Turquois",
    "Cyan", "Blue",   "Plum",         "Violet",      "Purple", "Magenta", "Fuchsia", "Default", "Inactive"};
/** Key type names in index order. */
inline constexpr std::array<const char*, 2> kKeyTypeNames = {"Default", "Control"};

/** Sends one instance's note records to its host. Callable from any thread the scripts run on; the host gets
    each record as a pointer valid for the length of its call. */
class NksRecordSender
{
public:
    explicit NksRecordSender(AudioEffectX& effect) noexcept : effect_(&effect) {}

    void SendNotePressed(std::uint8_t note, bool pressed) const;
    void SendNoteColour(std::uint8_t note, std::uint8_t colour) const;
    void SendNoteKeyType(std::uint8_t note, std::uint8_t keyType) const;
    /** The first kMaxNoteNameBytes bytes of the name, then a zero. */
    void SendNoteName(std::uint8_t note, std::string_view name) const;

    /** Whether the host offers the extension (canDo kHostCapability). */
    bool HostOffersExtension() const;

private:
    AudioEffectX* effect_;
};

/** Answers the host's question `index` (an effVendorSpecific index) by writing its fixed record into `record`:
    1 when answered, 0 when the question needs a record and `record` is null; nullopt when `index` is none of the
    extension's questions. Writes exactly the bytes of the answer and nothing beyond them, byte by byte, so an
    unaligned record is fine. */
std::optional<VstIntPtr> AnswerHostQuery(VstInt32 index, void* record) noexcept;

} // namespace orx::nks
