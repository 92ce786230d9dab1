// The build's Turtle generator: loads the engine library of one plug-in, makes an engine as the plug-in does and
// writes the bundle's manifest, plug-in and editor Turtle from what the engine reports (pins, parameters, their
// names and starting values, the starting patch). A file whose text is unchanged is left alone, so that nothing
// that depends on it is redone.
//
// Usage: voltarium_lv2_turtle <synth|effect> <bundle folder> <shell library file name>

#include "shells/common/engine_library.h"
#include "shells/lv2/turtle/description.h"

#include "platform/vst2/vst2_abi.h"
#include "product_common/vst2_adapter/own_shell_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace protocol = orx::vst2_protocol;
using namespace kx4::lv2;

// The engine argument stays unused, so these answers hold even while the engine is still being
// made. Requests not handled here get 0.
VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float)
{
    // Answered as the plug-in answers, so that the engine shows the same face (its bypass among it).
    if (opcode == audioMasterVersion)
        return kVstVersion;
    if (opcode == audioMasterVendorSpecific && index == protocol::kShellProbe)
        return protocol::kShellAnswerCode;
    if (opcode == audioMasterVendorSpecific && index == protocol::kWrapperTypeRequest && ptr != nullptr)
    {
        // Four bytes: three letters and the terminating zero, so ptr must have room for them.
        std::memcpy(ptr, "LV2", 4);
        return 1;
    }
    return 0;
}

VstIntPtr Dispatch(AEffect* engine, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return engine->dispatcher(engine, opcode, index, value, ptr, opt);
}

/** One port per channel of each of the engine's pins: "Output L", "Output R". */
std::vector<AudioPort> AudioPorts(AEffect* engine, float selector, const char* symbolStem, VstInt32 channels)
{
    std::vector<AudioPort> ports;
    std::int64_t pins = 0;
    // Without this capability pins stays 0, and every channel gets its numbered name from the last
    // loop.
    if (Dispatch(engine, effCanDo, 0, 0, const_cast<char*>("orxIOConfig")) != 0)
        Dispatch(engine, effVendorSpecific, protocol::kIoDescriptorQuery, protocol::kPinCount, &pins, selector);
    for (std::int64_t pin = 0; pin < pins && static_cast<VstInt32>(ports.size()) < channels; ++pin)
    {
        protocol::IoPinRecord record{};
        // The pin number travels above the low 16 bits, so pin 1 sets bit 16 beside the record
        // request. A 0 answer ends the list, and the channels left over fall to the numbered
        // names.
        if (Dispatch(engine, effVendorSpecific, protocol::kIoDescriptorQuery,
                     static_cast<VstIntPtr>((pin << 16) | protocol::kPinRecord), &record, selector) == 0)
            break;
        const std::string name = record.name != nullptr ? record.name : symbolStem;
        // Symbols are built from the stem, not from the engine's name, which may hold characters a
        // symbol cannot. A single stereo pin gives out_l and out_r; with two pins the first gives
        // out_1_l and out_1_r.
        const std::string stem = pins > 1 ? std::string(symbolStem) + "_" + std::to_string(pin + 1) : symbolStem;
        if (record.channels == 1)
        {
            ports.push_back({stem, name});
            continue;
        }
        ports.push_back({stem + "_l", name + " L"});
        ports.push_back({stem + "_r", name + " R"});
    }
    // Channels the pin list does not name.
    for (auto i = static_cast<VstInt32>(ports.size()); i < channels; ++i)
        ports.push_back({std::string(symbolStem) + "_" + std::to_string(i + 1),
                         std::string(symbolStem) + " " + std::to_string(i + 1)});
    // A stereo pin can overshoot by one: for one channel, both _l and _r are added and _r is cut
    // here. The writer numbers ports by position, so the length must match the channel count; a
    // negative count gives no ports.
    ports.resize(static_cast<std::size_t>(std::max<VstInt32>(channels, 0)));
    return ports;
}

// Tries the long name first, passing the buffer size as the float argument, then the standard
// short name, then a numbered one: index 0 without any name becomes "Parameter 1".
std::string ParameterName(AEffect* engine, VstInt32 index)
{
    char name[2048] = {};
    if (Dispatch(engine, effVendorSpecific, protocol::kLongParameterNameRequest, index, name,
                 static_cast<float>(sizeof name)) == 0)
        Dispatch(engine, effGetParamName, index, 0, name);
    // Ends the text even if the engine filled the whole buffer.
    name[sizeof name - 1] = '\0';
    return name[0] != '\0' ? name : "Parameter " + std::to_string(index + 1);
}

/** The parameter's face as the engine describes it: its units, steps and flags. */
ParameterPort Parameter(AEffect* engine, VstInt32 index)
{
    ParameterPort port;
    port.name = ParameterName(engine, index);
    port.defaultValue = engine->getParameter(engine, index);
    protocol::ParameterFaceRecord face{};
    // An engine that describes no face leaves ParameterPort's defaults: shown, automatable, no
    // unit and no value names.
    if (Dispatch(engine, effVendorSpecific, protocol::kParameterFaceRequest, index, &face) == 0)
        return port;
    face.unit[sizeof face.unit - 1] = '\0';
    port.unit = face.unit;
    port.scale.minimum = face.minimum;
    port.scale.maximum = face.maximum;
    // The cast needs the record's taper numbers to match the values of Taper.
    port.scale.taper = static_cast<kx4::parameters::Taper>(face.taper);
    port.scale.steps = face.steps;
    port.scale.reversed = (face.flags & protocol::kFaceReversed) != 0;
    port.isSwitch = (face.flags & protocol::kFaceSwitch) != 0;
    port.shown = (face.flags & protocol::kFaceShown) != 0;
    port.automatable = (face.flags & protocol::kFaceAutomatable) != 0;
    // The scale must be filled in before this, as ToNormalised converts through it. If the engine
    // starts more than 0.00001 away from its described default, defaultUnits stays empty and the
    // writer converts the starting value instead.
    if (std::fabs(port.scale.ToNormalised(face.defaultValue) - port.defaultValue) < 1e-5)
        port.defaultUnits = face.defaultValue;
    // The names are all or nothing: one unanswered step clears the list, because the writer pairs
    // names with steps by position and a gap would shift the rest.
    for (std::int32_t step = 0; step < face.steps; ++step)
    {
        char name[protocol::kParameterTextSize] = {};
        if (Dispatch(engine, effVendorSpecific, protocol::kParameterValueNameRequest, index, name,
                     static_cast<float>(step)) == 0)
        {
            port.valueNames.clear();
            break;
        }
        name[sizeof name - 1] = '\0';
        port.valueNames.emplace_back(name);
    }
    return port;
}

// Needs an opened engine. The result keeps a pointer to identity, which must therefore outlive it;
// names and patch are copied.
PluginDescription Describe(AEffect* engine, const Identity& identity, const std::string& libraryFileName)
{
    PluginDescription description;
    description.identity = &identity;
    description.libraryFileName = libraryFileName;
    // One byte per part: 0x010203 gives minor 2 and micro 3, and the higher bits are dropped.
    const auto version = static_cast<std::uint32_t>(Dispatch(engine, effGetVendorVersion));
    description.minorVersion = static_cast<int>((version >> 8) & 0xFF);
    description.microVersion = static_cast<int>(version & 0xFF);
    // A negative count cast straight to unsigned would become a huge one, so it is raised to 0
    // first.
    description.counts.audioInputs = static_cast<std::uint32_t>(std::max<VstInt32>(engine->numInputs, 0));
    description.counts.audioOutputs = static_cast<std::uint32_t>(std::max<VstInt32>(engine->numOutputs, 0));
    description.counts.parameters = static_cast<std::uint32_t>(std::max<VstInt32>(engine->numParams, 0));
    description.counts.bypass = Dispatch(engine, effCanDo, 0, 0, const_cast<char*>("bypass")) != 0;
    description.audioInputs = AudioPorts(engine, protocol::kInputPinsSelector, "in", engine->numInputs);
    description.audioOutputs = AudioPorts(engine, protocol::kOutputPinsSelector, "out", engine->numOutputs);
    for (VstInt32 i = 0; i < engine->numParams; ++i)
        description.parameters.push_back(Parameter(engine, i));
    // The chunk is the engine's own memory, so it is copied while the engine is open. Copying by
    // length keeps any zero bytes inside, which main checks for.
    void* chunk = nullptr;
    const VstIntPtr size = Dispatch(engine, effGetChunk, 0, 0, &chunk);
    if (size > 0 && chunk != nullptr)
        description.defaultPatch.assign(static_cast<const char*>(chunk), static_cast<std::size_t>(size));
    description.hasEditor = (engine->flags & effFlagsHasEditor) != 0;
    return description;
}

// Returns true both when the file was written and when it already held the text.
bool WriteIfChanged(const std::string& path, const std::string& text)
{
    {
        // The inner block closes the reader before the same path is opened for truncation. Binary
        // mode on both sides compares and writes exact bytes, without newline translation.
        std::ifstream existing(path, std::ios::binary);
        std::ostringstream old;
        old << existing.rdbuf();
        if (existing && old.str() == text)
            return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only at that point still shows in the test
    // below.
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "voltarium_lv2_turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // argv[1] is read only once the count is right. Exit code 2 means wrong arguments, 1 a failed
    // generation.
    if (argc != 4 || IdentityOfKind(argv[1]) == nullptr)
    {
        std::fprintf(stderr, "usage: %s <synth|effect> <bundle folder> <shell library file name>\n", argv[0]);
        return 2;
    }
    const Identity& identity = *IdentityOfKind(argv[1]);
    const std::string bundle = argv[2];
    // Declared before the engine is made and kept until main returns, because the engine's code
    // lives in this library.
    kx4::shells::EngineLibrary library(identity.engineFileName, {bundle});
    AEffect* engine = library.createEngineEffect(&HostCallback);
    if (engine == nullptr)
    {
        std::fprintf(stderr, "voltarium_lv2_turtle: no engine for %s: %s\n", identity.name,
                     library.lastError().empty() ? "the engine made no instance" : library.lastError().c_str());
        return 1;
    }
    Dispatch(engine, effOpen);
    const PluginDescription description = Describe(engine, identity, argv[3]);
    // The description holds copies of all engine text, so the engine can close before the files
    // are written.
    Dispatch(engine, effClose);
    // The patch goes into the plug-in's Turtle as a string and is offered as the default state, so
    // an empty or binary chunk stops the build before any file is touched. An engine that returned
    // no chunk shows up here as empty.
    if (description.defaultPatch.empty() || description.defaultPatch.find('\0') != std::string::npos)
    {
        std::fprintf(stderr, "voltarium_lv2_turtle: the %s engine gave no patch text\n", identity.name);
        return 1;
    }
    // The first failed write skips the remaining files. The editor file is written under the same
    // flag that makes the manifest refer to it.
    const bool written = WriteIfChanged(bundle + "/manifest.ttl", ManifestTurtle(description)) &&
                         WriteIfChanged(bundle + "/" + kPluginTurtleFile, PluginTurtle(description)) &&
                         (!description.hasEditor ||
                          WriteIfChanged(bundle + "/" + kEditorTurtleFile, EditorTurtle(description)));
    return written ? 0 : 1;
}
