/*
 * Keeps the record of which jacks are joined and passes plugging and unplugging on to the synth
 * state. Jacks are registered under their module and port name, which lets ReloadWiresFromPatch
 * turn the patch's connections back into pairs of jacks. The cable record maps each consumer to
 * its one producer, and a separate count per producer must be changed along with it. The records
 * hold plain pointers, so a jack has to be forgotten before it is destroyed.
 */
#include "gui/cables/connection_handler.h"

#include "core/connection.h"
#include "core/synth_state.h"
#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <vector>

namespace VoltariumGUI
{

namespace
{

// Log lines print this with %s, which must not be given a null pointer.
const char* TypeKeyOf(const Voltarium::Module* module)
{
    return module != nullptr ? module->GetTypeName().c_str() : "(none)";
}

bool IsIgnored(const Voltarium::Module* module)
{
    return module != nullptr && module->HasTag(ConnectionHandler::kIgnoredTag);
}

} // namespace

// std::less gives a total order even for pointers to unrelated objects, which a plain < does not
// promise.
bool ConnectionHandler::KeyOrder::operator()(const OutputKey& a, const OutputKey& b) const
{
    if (a.module != b.module)
        return std::less<const Voltarium::Module*>()(a.module, b.module);
    return a.name < b.name;
}

// The modulation index decides last, so entries of one input that differ only by index lie next to
// each other.
bool ConnectionHandler::KeyOrder::operator()(const InputKey& a, const InputKey& b) const
{
    if (a.module != b.module)
        return std::less<const Voltarium::Module*>()(a.module, b.module);
    if (const int byName = a.name.compare(b.name); byName != 0)
        return byName < 0;
    return a.modulationIndex < b.modulationIndex;
}

ConnectionHandler::ConnectionHandler(RackSystem* rackSystem) : _rackSystem(rackSystem)
{
    _connections.max_load_factor(1.0f);
    _producerCounts.max_load_factor(1.0f);
    LoadHints();
}

ConnectionHandler::~ConnectionHandler()
{
    // Stops the ticks while the handler's members still exist.
    stopTimer();
}

// ---- Cables ----

void ConnectionHandler::Connect(IOControl* producer, IOControl* consumer)
{
    // Collects the result instead of returning early, so a call with two bad ends logs both.
    bool usable = true;
    if (producer == nullptr)
    {
        kx4::os::LogText("Error in ConnectionHandler::Connect: producer is nullptr.\n");
        usable = false;
    }
    if (consumer == nullptr)
    {
        kx4::os::LogText("Error in ConnectionHandler::Connect: consumer is nullptr.\n");
        usable = false;
    }
    if (producer != nullptr && !producer->IsProducer())
    {
        kx4::os::LogText("Error in ConnectionHandler::Connect: producer is not a producer.\n");
        usable = false;
    }
    if (consumer != nullptr && !consumer->IsConsumer())
    {
        kx4::os::LogText("Error in ConnectionHandler::Connect: consumer is not a consumer.\n");
        usable = false;
    }
    if (!usable)
        return;

    // An input holds one cable: plugging a new one in replaces the old one, in the engine too.
    if (_connections.contains(consumer))
        Disconnect(consumer);

    // The engine decides whether the ports can be joined and reports a refusal itself; the cable shows until the
    // next reload either way.
    if (auto* state = GetSynthState())
        state->Connect(producer->GetOutputModule(), producer->GetOutputName(), consumer->GetInputModule(),
                       consumer->GetInputName(), consumer->GetModulationIndex());
    // RecordCable does not replace an existing entry, so the consumer's old cable must be gone by
    // now. Otherwise the new producer would be counted but not stored.
    RecordCable(producer, consumer);
    RepaintWireEnds(producer, consumer);
}

// Returns the producer the cable came from, so the caller can go on working with that end, or null
// if the jack had no cable.
ConnectionHandler::IOControl* ConnectionHandler::Disconnect(IOControl* consumer)
{
    const auto entry = _connections.find(consumer);
    if (entry == _connections.end())
    {
        kx4::os::LogText("ConnectionHandler::Disconnect called with a jack that is not connected.\n");
        return nullptr;
    }
    // Copied out because the entry is erased before the return.
    IOControl* producer = entry->second;
    if (auto* state = GetSynthState())
        state->Disconnect(producer->GetOutputModule(), producer->GetOutputName(), consumer->GetInputModule(),
                          consumer->GetInputName(), consumer->GetModulationIndex());
    DropProducerCount(producer);
    RepaintWireEnds(producer, consumer);
    _connections.erase(consumer);
    return producer;
}

void ConnectionHandler::DisconnectProducer(IOControl* producer)
{
    // The consumers are gathered first, since Disconnect erases from _connections and would
    // invalidate the iterator of a loop over it.
    std::vector<IOControl*> consumers;
    for (const auto& [consumer, itsProducer] : _connections)
        if (itsProducer == producer)
            consumers.push_back(consumer);
    for (IOControl* consumer : consumers)
        Disconnect(consumer);
}

void ConnectionHandler::ReloadWiresFromPatch()
{
    // Both records are emptied together, because the counts are built up again cable by cable
    // below. The engine's own connections are only read here.
    _connections.clear();
    _producerCounts.clear();

    if (auto* state = GetSynthState())
    {
        for (const Voltarium::Connection& connection : state->GetAllConnections())
        {
            // Cables at an ignored module are left out on purpose, so they cause no log line.
            if (IsIgnored(connection.producer) || IsIgnored(connection.consumer))
                continue;

            IOControl* producer = FindProducerForReload({connection.producer, connection.output});
            if (producer == nullptr)
            {
                kx4::os::LogText(
                    "ConnectionHandler::ReloadWiresFromPatch: failed to find producer for output %s in "
                    "module %s.\n",
                    connection.output.c_str(), TypeKeyOf(connection.producer));
                // Only this cable goes undrawn; the connection stays in the patch and the loop
                // carries on.
                continue;
            }
            IOControl* consumer =
                FindConsumerForReload({connection.consumer, connection.input, connection.modulationIndex});
            if (consumer == nullptr)
            {
                kx4::os::LogText(
                    "ConnectionHandler::ReloadWiresFromPatch: failed to find consumer for input %s\n",
                    connection.input.c_str());
                continue;
            }
            RecordCable(producer, consumer);
        }
    }
    // Runs without a synth state too, so that wires from the cleared record disappear from view.
    MarkWiresDirty(true);
}

void ConnectionHandler::UnregisterModule(Voltarium::Module* module)
{
    // Clear has already emptied the records, so there is nothing left to take out.
    if (_shuttingDown)
        return;

    // Every cable touching one of the module's jacks goes, whichever end it is: a record naming a jack of a
    // dying panel would outlive the jack.
    std::vector<IOControl*> jacks;
    // erase returns the next valid entry, so the loop steps forward itself only when it keeps one.
    for (auto entry = _outputs.begin(); entry != _outputs.end();)
    {
        if (entry->first.module == module)
        {
            jacks.push_back(entry->second);
            entry = _outputs.erase(entry);
        }
        else
            ++entry;
    }
    for (auto entry = _inputs.begin(); entry != _inputs.end();)
    {
        if (entry->first.module == module)
        {
            jacks.push_back(entry->second);
            entry = _inputs.erase(entry);
        }
        else
            ++entry;
    }
    for (IOControl* jack : jacks)
        ForgetJack(jack);
    // Checked by module as well, because a jack whose key was already taken is not in the
    // registries and so was not among those forgotten above.
    if (_hoveredJack != nullptr && _hoveredJack->GetModule() == module)
        _hoveredJack = nullptr;

    MarkWiresDirty(true);
}

void ConnectionHandler::Clear()
{
    // Any pull is ended first, while the records it may refer to are still filled.
    CancelCurrentAction();
    // From here on UnregisterModule returns at once, so modules may go away later in any order.
    _shuttingDown = true;
    _connections.clear();
    _producerCounts.clear();
    _outputs.clear();
    _inputs.clear();
    _hoveredJack = nullptr;
    _hoveredPanel = nullptr;
}

// ---- Queries ----

ConnectionHandler::IOControl* ConnectionHandler::GetProducerOf(const IOControl* consumer) const
{
    // The cast only matches the map's key type; the jack is not changed.
    const auto entry = _connections.find(const_cast<IOControl*>(consumer));
    return entry != _connections.end() ? entry->second : nullptr;
}

std::uint64_t ConnectionHandler::GetCableCount(const IOControl* producer) const
{
    const auto entry = _producerCounts.find(const_cast<IOControl*>(producer));
    return entry != _producerCounts.end() ? entry->second : 0;
}

bool ConnectionHandler::HasCable(const IOControl* jack) const
{
    if (jack == nullptr)
        return false;
    // A consumer is judged by its input alone; the producer count is asked only for jacks that are
    // not consumers.
    if (jack->IsConsumer())
        return _connections.contains(const_cast<IOControl*>(jack));
    return jack->IsProducer() && GetCableCount(jack) > 0;
}

ConnectionHandler::IOControl* ConnectionHandler::FindOutputJack(Voltarium::Module* module,
                                                                const std::string& output) const
{
    const auto entry = _outputs.find({module, output});
    return entry != _outputs.end() ? entry->second : nullptr;
}

ConnectionHandler::IOControl* ConnectionHandler::FindInputJack(Voltarium::Module* module, const std::string& input,
                                                               std::int64_t modulationIndex) const
{
    const auto entry = _inputs.find({module, input, modulationIndex});
    return entry != _inputs.end() ? entry->second : nullptr;
}

// ---- Registries ----

void ConnectionHandler::RegisterOutput(OutputKey key, IOControl* jack)
{
    // The first jack registered under a key keeps it, and a later one with the same key is
    // ignored.
    _outputs.try_emplace(std::move(key), jack);
}

void ConnectionHandler::RegisterInput(InputKey key, IOControl* jack)
{
    _inputs.try_emplace(std::move(key), jack);
}

// Removes every trace of a jack from the cable records, the hover and the current pull. Unlike
// Disconnect it does not itself tell the synth state, and it leaves the registries to
// UnregisterModule and UnregisterJack.
void ConnectionHandler::ForgetJack(IOControl* jack)
{
    // As a consumer: its one cable, and the producer's count with it.
    if (const auto entry = _connections.find(jack); entry != _connections.end())
    {
        // The count has to be lowered before the entry that names the producer is erased.
        DropProducerCount(entry->second);
        _connections.erase(entry);
    }
    // As a producer: every cable leaving it.
    _producerCounts.erase(jack);
    // No counts need lowering here, since the one for this jack has just been removed whole.
    std::erase_if(_connections, [jack](const auto& entry) { return entry.second == jack; });
    if (_hoveredJack == jack)
        _hoveredJack = nullptr;
    // A pull holding the jack ends; companions naming it are dropped.
    std::erase_if(_companions, [jack](const JackPair& pair) { return pair.first == jack || pair.second == jack; });
    // Comes last, when neither the cable records nor the companions name the jack any more.
    if (_fixedJack == jack)
        CancelCurrentAction();
}

// Takes the jack out of its registry only; its cables are the business of ForgetJack. A jack that
// is both producer and consumer is treated as a producer.
void ConnectionHandler::UnregisterJack(IOControl* jack)
{
    if (jack->IsProducer())
    {
        // The pointer is compared because another jack may hold this key, and its entry must stay.
        if (const auto entry = _outputs.find({jack->GetOutputModule(), jack->GetOutputName()});
            entry != _outputs.end() && entry->second == jack)
            _outputs.erase(entry);
    }
    else if (jack->IsConsumer())
    {
        // As for outputs, an entry held by another jack under the same key is left alone.
        if (const auto entry = _inputs.find({jack->GetInputModule(), jack->GetInputName(), jack->GetModulationIndex()});
            entry != _inputs.end() && entry->second == jack)
            _inputs.erase(entry);
    }
}

// A lookup by the ordered key should always do; the linear search is a second chance that reports itself.
ConnectionHandler::IOControl* ConnectionHandler::FindProducerForReload(const OutputKey& key) const
{
    if (const auto entry = _outputs.find(key); entry != _outputs.end())
        return entry->second;
    for (const auto& [candidate, jack] : _outputs)
    {
        if (candidate.module == key.module && candidate.name == key.name)
        {
            kx4::os::LogText("!!???\n");
            return jack;
        }
    }
    return nullptr;
}

ConnectionHandler::IOControl* ConnectionHandler::FindConsumerForReload(const InputKey& key) const
{
    if (const auto entry = _inputs.find(key); entry != _inputs.end())
        return entry->second;
    for (const auto& [candidate, jack] : _inputs)
    {
        if (candidate.module == key.module && candidate.name == key.name &&
            candidate.modulationIndex == key.modulationIndex)
        {
            kx4::os::LogText("!!???\n");
            return jack;
        }
    }
    return nullptr;
}

// Two cables from one output make two entries with the same producer and a count of 2. The count
// rises even if the consumer already has an entry, so callers make sure that it is free.
void ConnectionHandler::RecordCable(IOControl* producer, IOControl* consumer)
{
    _connections.try_emplace(consumer, producer);
    ++_producerCounts[producer];
}

void ConnectionHandler::DropProducerCount(IOControl* producer)
{
    // The count stops at zero. An entry that reaches zero stays in the map, and GetCableCount
    // gives 0 for it just as for a missing one.
    if (const auto count = _producerCounts.find(producer); count != _producerCounts.end() && count->second > 0)
        --count->second;
}

// ---- Repainting ----

void ConnectionHandler::RepaintWireEnds(IOControl* producer, IOControl* consumer)
{
    // Neither end may be null: Connect has checked both, and Disconnect takes them from a recorded
    // cable.
    producer->RepaintControl();
    consumer->RepaintControl();
    MarkWiresDirty(true);
}

void ConnectionHandler::RepaintRackSystem()
{
    // Without a rack component there is nothing to repaint, and the call does nothing.
    if (auto* component = GetRackComponent())
        component->repaint();
}

} // namespace VoltariumGUI
