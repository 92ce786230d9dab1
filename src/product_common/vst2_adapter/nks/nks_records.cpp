/*
 * Encodes the extension's messages in both directions. Outgoing, a send method builds a small
 * record on its stack and passes it to the host under the code of its kind. Incoming, a question
 * is looked up in a constant table and its fixed answer written into the host's buffer. The sender
 * keeps a bare pointer to the effect, which must outlive it.
 */
#include "product_common/vst2_adapter/nks/nks_records.h"

#include "platform/vst2/audio_effect_x.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace orx::nks
{
namespace
{

constexpr VstIntPtr kNoteRecordSize = 2;

/** One answer: a 64-bit integer and a trailing byte, each present or not. */
struct QueryAnswer
{
    VstInt32 index;
    std::optional<std::int64_t> number;
    std::optional<std::uint8_t> flag;
};

// The parts present decide how much is written: number and flag take 8 + 1 = 9 bytes, a number
// alone 8, a flag alone 1, and the last row writes nothing.
constexpr QueryAnswer kAnswers[] = {
    {0x4E49001C, std::nullopt, 1},
    {0x4E490020, 1, std::nullopt},
    {0x4E69001C, 1, 0},
    {0x4E690020, 8, 1},
    {0x6E690020, std::nullopt, std::nullopt},
};

} // namespace

void NksRecordSender::SendNotePressed(std::uint8_t note, bool pressed) const
{
    std::uint8_t record[kNoteRecordSize] = {note, static_cast<std::uint8_t>(pressed ? 1 : 0)};
    effect_->hostVendorSpecific(kNotePressedRecord, kNoteRecordSize, record, 0.0f);
}

void NksRecordSender::SendNoteColour(std::uint8_t note, std::uint8_t colour) const
{
    std::uint8_t record[kNoteRecordSize] = {note, colour};
    effect_->hostVendorSpecific(kNoteColourRecord, kNoteRecordSize, record, 0.0f);
}

void NksRecordSender::SendNoteKeyType(std::uint8_t note, std::uint8_t keyType) const
{
    std::uint8_t record[kNoteRecordSize] = {note, keyType};
    effect_->hostVendorSpecific(kNoteKeyTypeRecord, kNoteRecordSize, record, 0.0f);
}

void NksRecordSender::SendNoteName(std::uint8_t note, std::string_view name) const
{
    // The host gets all 130 bytes whatever the name's length. For note 60 named "C3" that is 60,
    // 'C', '3' and 127 zeros.
    char record[kNoteNameRecordSize] = {};
    record[0] = static_cast<char>(note);
    // The cut at 128 bytes leaves the record's last byte zero even for the longest name.
    const std::size_t length = std::min(name.size(), kMaxNoteNameBytes);
    // No copy for an empty name: its data may be null, which memcpy does not take even for zero bytes.
    if (length > 0)
    {
        std::memcpy(record + 1, name.data(), length); // the zero after it is already there
    }
    effect_->hostVendorSpecific(kNoteNameRecord, kNoteNameRecordSize, record, 0.0f);
}

bool NksRecordSender::HostOffersExtension() const
{
    std::string capability = kHostCapability; // the host's interface takes a writable text
    return effect_->canHostDo(capability.data()) != 0;
}

std::optional<VstIntPtr> AnswerHostQuery(VstInt32 index, void* record) noexcept
{
    const auto* answer =
        std::find_if(std::begin(kAnswers), std::end(kAnswers), [index](const QueryAnswer& a) { return a.index == index; });
    if (answer == std::end(kAnswers))
    {
        return std::nullopt;
    }
    // A question with neither part needs no buffer, so it is answered before the null test.
    if (!answer->number && !answer->flag)
    {
        return 1;
    }
    if (record == nullptr)
    {
        return 0;
    }
    auto* bytes = static_cast<unsigned char*>(record);
    if (answer->number)
    {
        // The number goes out in the machine's byte order. Moving the pointer on puts a flag at
        // byte 8; without a number the flag lands at byte 0.
        const std::int64_t number = *answer->number;
        std::memcpy(bytes, &number, sizeof number);
        bytes += sizeof number;
    }
    if (answer->flag)
    {
        *bytes = *answer->flag;
    }
    return 1;
}

} // namespace orx::nks
