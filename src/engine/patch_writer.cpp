// Writing a document as a patch: the version record, the rack rows with their module records, the wires between
// rack modules and the two output effects.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/module.h"
#include "core/module_factory.h"
#include "engine/document.h"
#include "engine/output_effect_records.h"
#include "engine/patch_format.h"
#include "engine/patch_limits.h"
#include "gui/cables/connection_handler.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

// A wire with such a module at either end is left out of the patch without a log line.
bool IsIgnored(const Module* module)
{
    return module->HasTag(VoltariumGUI::ConnectionHandler::kIgnoredTag);
}

} // namespace

std::string Document::ProgramVersionText(std::uint32_t packedVersion)
{
    // One byte per part, highest first: 0x20002 gives 2, 0 and 2, so "2.0.2". Bits above the
    // lowest 24 are dropped.
    return std::to_string((packedVersion >> 16) & 255u) + "." + std::to_string((packedVersion >> 8) & 255u) + "." +
           std::to_string(packedVersion & 255u);
}

std::string Document::Serialize()
{
    // The reader's own bounds: a patch past one of them would be saved only to be refused when it is read.
    const orx::SharedLlon patch = SerializeToLlon();
    // The bounds can be tested on the table, the length only on the finished text. Either breach
    // throws std::runtime_error, so a caller has to catch it, as Synth does when asked for the
    // patch text.
    if (std::optional<std::string> breach = PatchLimits::FindBreach(*patch))
        throw std::runtime_error(PatchLimits::SaveRefusedMessage(*breach));
    std::string text = patch->Serialize(false, false);
    if (text.size() > PatchLimits::kMaxTextBytes)
        throw std::runtime_error(PatchLimits::SaveRefusedMessage(PatchLimits::TextTooLongMessage()));
    return text;
}

// Also the source of the undo snapshots, which take the table without the bounds checks of
// Serialize. The call can change the document, since rack modules that have no id are given one on
// the way.
orx::SharedLlon Document::SerializeToLlon()
{
    auto patch = std::make_shared<orx::Llon>(orx::Llon::MakeTable());
    orx::Llon version = orx::Llon::MakeTable();
    version.Append(static_cast<double>(PatchFormat::kFormatNumber));
    version.Append(_programName);
    version.Append(ProgramVersionText(_programVersion));
    // Stored as text inside the table. The reader checks the item count and finds the format, name
    // and version by position, so the three appends above must keep their order.
    patch->Append(PatchFormat::kVersionKey, version.Serialize(false, false));
    SerializeContents(*patch);
    return patch;
}

orx::Llon Document::WriteModuleRecord(Module& module, std::uint32_t id, const std::string& displayName)
{
    const UserValues values = module.GetUserValues();
    orx::Llon cvValues(values.cvValues);
    for (auto& [port, amounts] : cvValues.keys)
        amounts.compact = true;
    orx::Llon attenuators(values.attenuators);
    attenuators.compact = true;

    // The fields carry no keys and are told apart by position alone, so a field added or moved
    // here changes the meaning of those after it.
    orx::Llon record = orx::Llon::MakeTable();
    record.Append(PatchFormat::kModuleTag);
    record.Append(module.GetTypeName());
    record.Append(static_cast<double>(values.stateVersion));
    record.Append(static_cast<double>(id));
    record.Append(displayName);
    record.Append(std::move(cvValues));
    record.Append(std::move(attenuators));
    record.Append(orx::Llon(values.strings));
    record.Append("");
    return record;
}

void Document::SerializeContents(orx::Llon& patch)
{
    // All three references stay in use below, so this depends on a keyed append leaving the
    // entries before it where they are.
    orx::Llon& racks = patch.Append(PatchFormat::kRacksKey, orx::Llon::MakeTable());
    orx::Llon& connections = patch.Append(PatchFormat::kConnectionsKey, orx::Llon::MakeTable());
    orx::Llon& effects = patch.Append(PatchFormat::kEffectsKey, orx::Llon::MakeTable());

    const ModuleFactory& factory = GetModuleFactory();
    // The racks must be written before the wires: this pass hands out the ids that wires refer to,
    // and a wire whose end still has none is dropped.
    for (std::size_t row = 0; row < _rackSystem->GetNumRacks(); ++row)
    {
        orx::Llon& rack = racks.Append(orx::Llon::MakeTable());
        rack.Append(PatchFormat::kSizeKey, orx::Llon(_rackSystem->IsOneURack(row) ? 0.0 : 1.0));
        orx::Llon& contents = rack.Append(PatchFormat::kContentsKey, orx::Llon::MakeTable());
        for (VoltariumGUI::ModuleGUI* panel : _rackSystem->GetModulesInRack(row))
        {
            Module* module = panel->GetModule();
            // Zero means the module has no id yet. Existing ids are kept, so repeated saves name a
            // module alike.
            std::uint32_t id = GetIdForModule(module);
            if (id == 0)
                id = GenerateIdForModule(module);
            contents.Append(WriteModuleRecord(*module, id, factory.GetNiceNameForTypeName(module->GetTypeName())));
        }
    }

    // The graph lists its wires in no fixed order; by consumer id, input and slot a patch reads back as it was.
    std::vector<Connection> wires = _state.GetAllConnections();
    // Of two wires into the same input of consumer 3, slot 0 from producer 12 comes before slot 1
    // from producer 9, because the producer counts only after the slot. std::cref compares the
    // names without copying them into the tuples.
    std::sort(wires.begin(), wires.end(), [this](const Connection& a, const Connection& b) {
        return std::make_tuple(GetIdForModule(a.consumer), std::cref(a.input), a.modulationIndex,
                               GetIdForModule(a.producer), std::cref(a.output)) <
               std::make_tuple(GetIdForModule(b.consumer), std::cref(b.input), b.modulationIndex,
                               GetIdForModule(b.producer), std::cref(b.output));
    });
    for (const Connection& wire : wires)
    {
        // Tested before the ids, so that these wires do not fill the log with messages about
        // modules that are not in the rack.
        if (IsIgnored(wire.producer) || IsIgnored(wire.consumer))
            continue;
        const std::uint32_t producerId = GetIdForModule(wire.producer);
        if (producerId == 0)
        {
            // No rack record carries this module, so a reader could not resolve the wire. Only the
            // wire is given up; the rest of the patch is still written.
            kx4::os::LogText("Serialize: producer module %p has connections but does not appear in rack\n",
                                   static_cast<void*>(wire.producer));
            continue;
        }
        const std::uint32_t consumerId = GetIdForModule(wire.consumer);
        if (consumerId == 0)
        {
            kx4::os::LogText("Serialize: consumer module %p has connections but does not appear in rack\n",
                                   static_cast<void*>(wire.consumer));
            continue;
        }
        orx::Llon& record = connections.Append(orx::Llon::MakeTable());
        // The producer comes first in the record, although the sort above goes by consumer.
        record.Append(static_cast<double>(producerId));
        record.Append(wire.output);
        record.Append(static_cast<double>(consumerId));
        record.Append(wire.input);
        record.Append(static_cast<double>(wire.modulationIndex));
        record.compact = true;
    }

    // The effects are not rack modules, so their records take fixed ids in place of looked-up
    // ones. An effect that is absent simply leaves no record.
    if (_special.delay != nullptr)
        effects.Append(
            WriteModuleRecord(*_special.delay, static_cast<std::uint32_t>(OutputEffectRecords::kDelayId), "Delay"));
    if (_special.reverb != nullptr)
        effects.Append(
            WriteModuleRecord(*_special.reverb, static_cast<std::uint32_t>(OutputEffectRecords::kReverbId), "Reverb"));
}

} // namespace Voltarium
