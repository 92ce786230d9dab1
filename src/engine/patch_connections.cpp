// Wiring the modules of a patch by the ids its module records gave them and by port name.

#include <cstdio>
#include <stdexcept>

#include "core/module.h"
#include "engine/document.h"
#include "engine/patch_fields.h"
#include "engine/patch_format.h"
#include "engine/patch_reading.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

/** The module a connection record names by id; null for anything that is not the id of a loaded module. */
Module* FindById(const PatchReading& reading, const orx::Llon* savedId)
{
    const std::optional<std::int64_t> id =
        PatchFields::TruncatedIn(savedId, ModuleIds::kModuleIdStart, ModuleIds::kModuleIdEnd);
    if (!id)
        return nullptr;
    const auto found = reading.idToModule.find(static_cast<std::uint32_t>(*id));
    return found != reading.idToModule.end() ? found->second : nullptr;
}

} // namespace

void Document::LoadConnections(const orx::Llon& connections, PatchReading& reading)
{
    using namespace PatchFormat;
    for (std::size_t k = 0; k < connections.array.size(); ++k)
    {
        const orx::Llon& record = connections.array[k];
        Module* producer = FindById(reading, PatchFields::Item(record, kConnectionProducer));
        Module* consumer = FindById(reading, PatchFields::Item(record, kConnectionConsumer));
        const std::string output = PatchFields::StringOf(PatchFields::Item(record, kConnectionOutput));
        const std::string input = PatchFields::StringOf(PatchFields::Item(record, kConnectionInput));
        const orx::Llon* savedIndex = PatchFields::Item(record, kConnectionModulationIndex);
        const std::optional<std::int64_t> modulationIndex =
            PatchFields::IsNumber(savedIndex) ? PatchFields::TruncatedIn(savedIndex, 0, kMaxModulationIndex)
                                              : std::optional<std::int64_t>(0);

        // A wire the graph refuses (a port the module does not have, a slot its input lacks) is lost as well.
        const bool usable =
            producer != nullptr && consumer != nullptr && !output.empty() && !input.empty() && modulationIndex;
        if (!usable || !_state.Connect(producer, output, consumer, input, *modulationIndex))
        {
            kx4::os::LogText("Document::LoadPatchFromTable: connection %d has a bad definition.\n",
                                   static_cast<int>(k));
            reading.wireError = true;
        }
    }
}

} // namespace Voltarium
