/*
 * Connects, disconnects and lists the wires between modules on the editing side of the graph.
 * Connect and Disconnect hold the state mutex while they look up both modules, derive an operation
 * code from the port kinds and resolve port names to io ids. Only then do they change the
 * consumer's records and queue one operation, which ProcessOperations later carries out on the
 * ports. Records are kept with the consumer under modulation index and input name, so each such
 * pair has at most one source. The queries answer from these records, which can be ahead of what
 * the audio side has applied.
 */
#include <stdexcept>

#include "core/synth_state.h"
#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

namespace Voltarium
{
namespace
{

/** The connect code for an output and an input, by precedence; 0 when the two cannot be wired. */
std::int32_t ChooseConnectCode(const Module& producer, const std::string& output, const Module& consumer,
                               const std::string& input)
{
    // A name may exist in more than one port table, so the order of the tests decides. Audio is
    // preferred on both sides: an output that is both audio and CV, wired to a CV input, gives
    // kOpConnectAudioToCV (4). MIDI is tried last.
    const bool audioOut = producer.GetAudioOutputs().Has(output);
    const bool cvOut = producer.GetCVOutputs().Has(output);
    const bool audioIn = consumer.GetAudioInputs().Has(input);
    const bool cvIn = consumer.GetCVInputs().Has(input);
    if (audioOut && audioIn)
        return kOpConnectAudioToAudio;
    if (audioOut && cvIn)
        return kOpConnectAudioToCV;
    if (cvOut && audioIn)
        return kOpConnectCVToAudio;
    if (cvOut && cvIn)
        return kOpConnectCVToCV;
    if (producer.GetMidiOutputs().Has(output) && consumer.GetMidiInputs().Has(input))
        return kOpConnectMidiToMidi;
    // 0 is also the value of kOpAddModule, which is not a wire code, so it is free to mean that no
    // pair matched.
    return 0;
}

// Only the CV inputs have modulation slots, so these two codes are the ones that may carry a
// modulation index other than 0.
bool IsCVInputCode(std::int32_t connectCode)
{
    return connectCode == kOpConnectCVToCV || connectCode == kOpConnectAudioToCV;
}

void ReportUnknownModule(Module* module)
{
    kx4::os::LogText("SynthState error: could not find module with pointer %p\n", static_cast<void*>(module));
}

/** The io ids of both ports from their nd4 objects' registries; false (reported) when one is unknown. */
bool ResolvePorts(const Module& producer, const std::string& output, const Module& consumer, const std::string& input,
                  std::uint64_t& outputPort, std::uint64_t& inputPort)
{
    // An unknown name arrives as an exception and is turned into false here. The two lookups are
    // caught separately so that the log names the side that failed. After a false result the ids
    // must not be used, as the output's may be set already.
    try
    {
        outputPort = static_cast<std::uint64_t>(producer.GetDSPBase()->GetIOIdByName(output));
    }
    catch (const std::exception&)
    {
        kx4::os::LogText("PushBackWireOperation: failed to find output %s\n", output.c_str());
        return false;
    }
    try
    {
        inputPort = static_cast<std::uint64_t>(consumer.GetDSPBase()->GetIOIdByName(input));
    }
    catch (const std::exception&)
    {
        kx4::os::LogText("PushBackWireOperation: failed to find input %s\n", input.c_str());
        return false;
    }
    return true;
}

/** Whether both io ids name declared ports of the kinds the code wires. */
bool PortsAreDeclared(std::int32_t connectCode, const Module& producer, std::uint64_t outputPort,
                      const Module& consumer, std::uint64_t inputPort)
{
    // The ids come from the DSP object's registry, whereas applying an operation searches the
    // description tables by id. Checking those tables now prevents a wire from being recorded and
    // queued only to be dropped when it is applied.
    switch (connectCode)
    {
    case kOpConnectCVToCV:
        return producer.GetCVOutputs().HasId(outputPort) && consumer.GetCVInputs().HasId(inputPort);
    case kOpConnectAudioToCV:
        return producer.GetAudioOutputs().HasId(outputPort) && consumer.GetCVInputs().HasId(inputPort);
    case kOpConnectCVToAudio:
        return producer.GetCVOutputs().HasId(outputPort) && consumer.GetAudioInputs().HasId(inputPort);
    case kOpConnectAudioToAudio:
        return producer.GetAudioOutputs().HasId(outputPort) && consumer.GetAudioInputs().HasId(inputPort);
    case kOpConnectMidiToMidi:
        return producer.GetMidiOutputs().HasId(outputPort) && consumer.GetMidiInputs().HasId(inputPort);
    // Disconnect codes end here as well, so the function must be given a connect code.
    default:
        return false;
    }
}

SynthStateOperation WireOperation(std::int32_t code, Module* producer, std::uint64_t outputPort, Module* consumer,
                                  std::uint64_t inputPort, std::int64_t modulationIndex)
{
    // The fields not named, such as the entry, the lists and the sample rate, keep their defaults;
    // wire operations do not read them.
    return {.code = code,
            .producer = producer,
            .outputPort = outputPort,
            .consumer = consumer,
            .inputPort = inputPort,
            .modulationIndex = modulationIndex};
}

} // namespace

// Queues a wire operation and nothing more: the code is taken as given, the records stay
// untouched, and the port names are used without CurrentPortName. A caller that needs those checks
// or a record has to go through Connect or Disconnect.
bool SynthState::PushBackWireOperation(std::int32_t code, ModuleEntry* producer, const std::string& output,
                                       ModuleEntry* consumer, const std::string& input, std::int64_t modulationIndex)
{
    orx::ScopedMutexLock lock(_mutex);
    std::uint64_t outputPort = 0;
    std::uint64_t inputPort = 0;
    if (!ResolvePorts(*producer->module, output, *consumer->module, input, outputPort, inputPort))
        return false;
    Queue(WireOperation(code, producer->module, outputPort, consumer->module, inputPort, modulationIndex));
    return true;
}

// Wires an output to an input and returns false, with a log line, if the wire is refused. An input
// that already has a source may be connected again.
bool SynthState::Connect(Module* producer, const std::string& output, Module* consumer, const std::string& input,
                         std::int64_t modulationIndex)
{
    orx::ScopedMutexLock lock(_mutex);
    ModuleEntry* producerEntry = FindLiveEntry(producer);
    ModuleEntry* consumerEntry = FindLiveEntry(consumer);
    if (producerEntry == nullptr || consumerEntry == nullptr)
    {
        // One pointer is reported; when both modules are missing it is the producer's.
        ReportUnknownModule(producerEntry == nullptr ? producer : consumer);
        return false;
    }

    // The current names serve as record keys. Disconnect translates its arguments the same way, so
    // both arrive at the same record.
    const std::string& out = producer->CurrentPortName(output);
    const std::string& in = consumer->CurrentPortName(input);
    const std::int32_t code = ChooseConnectCode(*producer, out, *consumer, in);
    if (code == 0)
    {
        kx4::os::LogText("SynthState::Connect: can't connect %s to %s\n", output.c_str(), input.c_str());
        return false;
    }

    // Everything is checked before anything is recorded, so a refused wire leaves no trace in the records (and
    // so none in a saved patch).
    if (IsCVInputCode(code) && (modulationIndex < 0 || modulationIndex > 4))
    {
        kx4::os::LogText("SynthState::ProcessOpConnectCVToCV: modulation index out of bounds (%d)\n",
                               static_cast<int>(modulationIndex - 1));
        return false;
    }
    // Audio and MIDI inputs take a single source, so an index of 1, for example, has nothing to
    // refer to.
    if (!IsCVInputCode(code) && modulationIndex != 0)
    {
        ORX_LOG("can't connect %s to %s (modulation index %lld on a non-CV input)", output.c_str(), input.c_str(),
                static_cast<long long>(modulationIndex));
        return false;
    }
    std::uint64_t outputPort = 0;
    std::uint64_t inputPort = 0;
    if (!ResolvePorts(*producer, out, *consumer, in, outputPort, inputPort))
        return false;
    if (!PortsAreDeclared(code, *producer, outputPort, *consumer, inputPort))
    {
        kx4::os::LogText("SynthState::Connect: can't connect %s to %s\n", output.c_str(), input.c_str());
        return false;
    }

    // Assigning overwrites. If A feeds this input and B is then connected at the same index, only
    // B stays recorded, and no disconnection is queued because applying the new wire replaces the
    // producer itself.
    consumerEntry->incoming[{modulationIndex, in}] = {producerEntry, out};
    Queue(WireOperation(code, producer, outputPort, consumer, inputPort, modulationIndex));
    ApplyQueueWhenStopped();
    return true;
}

// Removes a wire only when index, input, producer and output all match the record; otherwise it
// logs the reason and returns false with nothing changed.
bool SynthState::Disconnect(Module* producer, const std::string& output, Module* consumer, const std::string& input,
                            std::int64_t modulationIndex)
{
    orx::ScopedMutexLock lock(_mutex);
    ModuleEntry* producerEntry = FindEntry(producer);
    ModuleEntry* consumerEntry = FindEntry(consumer);
    if (producerEntry == nullptr || consumerEntry == nullptr)
    {
        ReportUnknownModule(producerEntry == nullptr ? producer : consumer);
        return false;
    }

    const std::string& out = producer->CurrentPortName(output);
    const std::string& in = consumer->CurrentPortName(input);
    const std::int32_t connectCode = ChooseConnectCode(*producer, out, *consumer, in);
    if (connectCode == 0)
    {
        kx4::os::LogText("SynthState::Disconnect: can't disconnect %s from %s\n", output.c_str(), input.c_str());
        return false;
    }

    // The index is part of the key, so a request for index 0 does not find a wire made at index 2.
    const auto record = consumerEntry->incoming.find({modulationIndex, in});
    if (record == consumerEntry->incoming.end())
    {
        kx4::os::LogText("SynthState::Disconnect: connection from %s to %s not found (consumer not connected).\n",
                               output.c_str(), input.c_str());
        return false;
    }
    // The input may have been rewired since the caller last looked. Applying a disconnection
    // clears whatever the input holds, so a mismatch has to be caught here.
    if (record->second.producer != producerEntry || record->second.output != out)
    {
        kx4::os::LogText(
            "SynthState::Disconnect: connection from %s to %s not found (consumer connected to %s).\n", output.c_str(),
            input.c_str(), record->second.output.c_str());
        return false;
    }

    // Resolved before the record is erased, so a failure keeps the record and the audio side in
    // agreement.
    std::uint64_t outputPort = 0;
    std::uint64_t inputPort = 0;
    if (!ResolvePorts(*producer, out, *consumer, in, outputPort, inputPort))
        return false;

    consumerEntry->incoming.erase(record);
    // The offset of 5 turns the connect code into its counterpart: CV to CV goes from 2 to 7, MIDI
    // to MIDI from 6 to 11.
    Queue(WireOperation(connectCode + kDisconnectOffset, producer, outputPort, consumer, inputPort, modulationIndex));
    ApplyQueueWhenStopped();
    return true;
}

// An unknown module counts as not connected, whereas the GetIncomingConnections functions throw
// for it.
bool SynthState::IsConnected(const Endpoint& endpoint) const
{
    const ModuleEntry* entry = FindEntry(endpoint.consumer);
    return entry != nullptr && entry->incoming.contains({endpoint.modulationIndex, endpoint.input});
}

// Returns the single wire at one input and index. Both a missing module and an unconnected input
// throw, so ask IsConnected first when either is possible.
Connection SynthState::GetIncomingConnections(const Endpoint& endpoint) const
{
    const ModuleEntry* entry = FindEntry(endpoint.consumer);
    if (entry == nullptr)
        throw std::runtime_error("SynthState::GetIncomingConnections called for module missing from the synth");
    const auto record = entry->incoming.find({endpoint.modulationIndex, endpoint.input});
    if (record == entry->incoming.end())
    {
        throw std::runtime_error("SynthState::GetIncomingConnections called for unconnected consumer " +
                                 endpoint.input + " (" + std::to_string(endpoint.modulationIndex) + ").");
    }
    return {record->second.producer->module, record->second.output, endpoint.consumer, endpoint.input,
            endpoint.modulationIndex};
}

// Lists what feeds one module, in the order of its records. A module without wires gives an empty
// list; only a missing module throws.
std::vector<Connection> SynthState::GetIncomingConnections(Module* consumer) const
{
    const ModuleEntry* entry = FindEntry(consumer);
    if (entry == nullptr)
        throw std::runtime_error("SynthState::GetIncomingConnections called for module missing from the synth");
    std::vector<Connection> wires;
    wires.reserve(entry->incoming.size());
    for (const auto& [key, source] : entry->incoming)
        wires.push_back({source.producer->module, source.output, consumer, key.input, key.modulationIndex});
    return wires;
}

// Each wire is recorded with its consumer alone, so visiting each module's incoming records yields
// it exactly once.
std::vector<Connection> SynthState::GetAllConnections() const
{
    std::vector<Connection> wires;
    for (const auto& [module, entry] : _modules)
    {
        for (const auto& [key, source] : entry->incoming)
            wires.push_back({source.producer->module, source.output, module, key.input, key.modulationIndex});
    }
    return wires;
}

} // namespace Voltarium
