// libFuzzer target for the patch reader and its bounds alone: any bytes are read as patch text into a checked table,
// and every record of a table the reader takes is read the way the document reads it, without building anything.
// Reading must never crash, hang or trip a sanitizer, and whatever is refused gets a message.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/module_user_values.h"
#include "engine/module_ids.h"
#include "engine/patch_fields.h"
#include "engine/patch_format.h"
#include "engine/patch_text_reader.h"
#include "engine/saved_value_checks.h"

namespace
{

using namespace Voltarium;

// Takes records from both the racks and the effects. The results are discarded, because the reads
// themselves are what is tested.
void ReadModuleRecord(const orx::Llon& record)
{
    using namespace PatchFormat;
    // This check must come first, since the items below are indexed directly in the array. Only
    // the longer of the two accepted lengths has a strings item, hence the second size test
    // further down.
    if (!record.IsTable() || (record.Size() != kModuleItems && record.Size() != kModuleItemsWithoutStrings))
        return;
    (void)PatchFields::StringOf(&record.array[kModuleType]);
    (void)PatchFields::StringOf(&record.array[kModuleDisplayName]);
    (void)PatchFields::TruncatedIn(&record.array[kModuleId], ModuleIds::kModuleIdStart, ModuleIds::kModuleIdEnd);
    (void)PatchFields::TruncatedIn(&record.array[kModuleStateVersion], 0, std::numeric_limits<std::uint32_t>::max());
    UserValues values;
    // A std::runtime_error counts as an ordinary refusal, while any other exception escapes and
    // ends the run. The first throw skips the rest, so HasOnlyFiniteNumbers sees only fully
    // converted values.
    try
    {
        values.cvValues = record.array[kModuleCVValues].ToFloatVectorMap();
        values.attenuators = record.array[kModuleAttenuators].ToFloatMap();
        if (record.Size() == kModuleItems)
            values.strings = record.array[kModuleStrings].ToStringMap();
        (void)HasOnlyFiniteNumbers(values);
    }
    catch (const std::runtime_error&)
    {}
}

// Visits racks, effects and connections independently: a section that IsTable rejects is skipped
// and the next is still read.
void ReadRecords(const orx::Llon& patch)
{
    using namespace PatchFormat;
    if (const orx::Llon* racks = PatchFields::Field(patch, kRacksKey); PatchFields::IsTable(racks))
    {
        // The size is read without affecting what follows, so a rack with an unusable size still
        // has its contents read.
        for (const orx::Llon& rack : racks->array)
        {
            (void)PatchFields::TruncatedIn(PatchFields::Field(rack, kSizeKey), std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max());
            if (const orx::Llon* contents = PatchFields::Field(rack, kContentsKey); PatchFields::IsTable(contents))
                for (const orx::Llon& record : contents->array)
                    ReadModuleRecord(record);
        }
    }
    if (const orx::Llon* effects = PatchFields::Field(patch, kEffectsKey); PatchFields::IsTable(effects))
        for (const orx::Llon& record : effects->array)
            ReadModuleRecord(record);
    if (const orx::Llon* connections = PatchFields::Field(patch, kConnectionsKey); PatchFields::IsTable(connections))
    {
        // Unlike module records, connections get no length check here, so their items are fetched
        // through Item instead of by indexing the array.
        for (const orx::Llon& record : connections->array)
        {
            // Both ends are module ids and are held to the same range as the id in a module
            // record.
            for (const std::size_t item : {kConnectionProducer, kConnectionConsumer})
                (void)PatchFields::TruncatedIn(PatchFields::Item(record, item), ModuleIds::kModuleIdStart,
                                               ModuleIds::kModuleIdEnd);
            (void)PatchFields::StringOf(PatchFields::Item(record, kConnectionOutput));
            (void)PatchFields::StringOf(PatchFields::Item(record, kConnectionInput));
            (void)PatchFields::TruncatedIn(PatchFields::Item(record, kConnectionModulationIndex), 0,
                                           kMaxModulationIndex);
        }
    }
}

} // namespace

// Records are walked only when ReadPatchText accepts the text. Refused input returns 0 as well,
// which lets libFuzzer keep it in the corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Building the string from pointer and size keeps zero bytes inside the input, where a C
    // string would end.
    const std::string text(reinterpret_cast<const char*>(data), size);
    orx::Llon patch;
    if (const std::optional<LoadMessage> refused = ReadPatchText(text, patch))
    {
        // A refusal must carry text and count as an error. Aborting turns a breach into a crash,
        // which libFuzzer reports along with the input.
        if (refused->text.empty() || !refused->IsError())
        {
            std::fprintf(stderr, "A refused patch has no error message: %d \"%s\"\n", refused->code,
                         refused->text.c_str());
            std::abort();
        }
        return 0;
    }
    ReadRecords(patch);
    return 0;
}
