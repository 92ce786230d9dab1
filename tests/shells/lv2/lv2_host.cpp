/*
 * Loads LV2 bundles through lilv and drives single plug-in instances from tests, block by block. A
 * World reads the Turtle and owns the URI map that its instances share, so it must outlive them.
 * An Instance builds its options and features, instantiates the plug-in and then connects each
 * audio, control and atom port to memory it owns. From there a test sets controls and audio
 * inputs, activates, and runs blocks whose events are forged into the event buffer first. Saving
 * and restoring state goes through lilv callbacks that read and write the same control values the
 * ports are connected to.
 */
#include "lv2_host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace lv2_test
{
namespace
{

/** The LV2 schemas of lv2-dev that the bundles' Turtle uses. */
// The LV2 schemas of Debian's lv2-dev, and only them: no user's or system's plug-in folder is searched.
constexpr const char* kSchemaRoot = "/usr/lib/lv2";

// The log handle is the instance's log string. A message longer than 2047 characters is cut there,
// while the return value is still the full length: 3000 characters append 2047 and return 3000.
int Vprintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list arguments)
{
    char text[2048];
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    static_cast<std::string*>(handle)->append(text);
    return length;
}

int Printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = Vprintf(handle, type, format, arguments);
    va_end(arguments);
    return length;
}

} // namespace

// The lambdas capture nothing, so they convert to the plain C function pointers LV2 expects, and
// the object travels in the handle instead. The handles hold this object's address, so it must
// stay where it was built while a plug-in may use them.
UridMap::UridMap()
{
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->Map(uri); };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<UridMap*>(handle)->Unmap(urid);
    };
}

LV2_URID UridMap::Map(const char* uri)
{
    const std::lock_guard<std::mutex> lock(lock_);
    const auto found = ids_.find(uri);
    if (found != ids_.end())
        return found->second;
    // Each string has its own allocation, so a pointer returned by Unmap stays good when the
    // vector grows and moves its elements.
    uris_.push_back(std::make_unique<std::string>(uri));
    // Ids are the size after the insertion: the first URI gets 1, the second 2. Zero is left free,
    // as LV2 reserves it for "no URID".
    const auto id = static_cast<LV2_URID>(uris_.size());
    ids_.emplace(uri, id);
    return id;
}

const char* UridMap::Unmap(LV2_URID urid)
{
    const std::lock_guard<std::mutex> lock(lock_);
    // Undoes the offset of Map: id 1 reads element 0. Zero and ids never given out return null.
    return urid > 0 && urid <= uris_.size() ? uris_[urid - 1]->c_str() : nullptr;
}

World::World(const std::vector<std::string>& bundles) : world_(lilv_world_new())
{
    // Every bundle under the schema folder, with the vocabularies they describe, as a host reads them.
    LilvNode* path = lilv_new_string(world_, kSchemaRoot);
    // Setting the path replaces lilv's default search path, and it has to happen before the load
    // below to have an effect.
    lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world_);
    for (const std::string& path : bundles)
    {
        // lilv wants a bundle's URI to end in a slash, so "/a/b.lv2" is passed as "/a/b.lv2/".
        LilvNode* bundle = lilv_new_file_uri(world_, nullptr, (path + "/").c_str());
        lilv_world_load_bundle(world_, bundle);
        lilv_node_free(bundle);
    }
}

World::~World()
{
    // The nodes belong to the lilv world, so they go before it does.
    for (LilvNode* node : nodes_)
        lilv_node_free(node);
    lilv_world_free(world_);
}

// The result is owned by the lilv world and must not be freed by the caller. It is null when no
// loaded bundle describes the URI.
const LilvPlugin* World::Plugin(const char* uri) const
{
    LilvNode* node = lilv_new_uri(world_, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return plugin;
}

// Each call makes a new node, even for a URI asked for before, and keeps it until the destructor.
const LilvNode* World::Node(const std::string& uri)
{
    nodes_.push_back(lilv_new_uri(world_, uri.c_str()));
    return nodes_.back();
}

// ---- Instance ------------------------------------------------------------------------------------------------

Instance::Instance(World& world, const char* uri, double rate, std::uint32_t maxBlock, std::uint32_t sequenceBytes)
    : world_(world), plugin_(world.Plugin(uri)), rate_(rate), maxBlock_(maxBlock),
      log_(std::make_unique<std::string>()), nominalBlock_(static_cast<std::int32_t>(maxBlock)),
      maxBlockOption_(static_cast<std::int32_t>(maxBlock)), sequenceBytes_(static_cast<std::int32_t>(sequenceBytes)),
      rateOption_(static_cast<float>(rate))
{
    // An unknown URI leaves instance_ null, so Valid() returns false and the caller has to check
    // it before using the instance.
    if (plugin_ == nullptr)
        return;
    UridMap& urids = world_.Urids();
    logFeature_.handle = log_.get();
    logFeature_.printf = &Printf;
    logFeature_.vprintf = &Vprintf;
    const LV2_URID intType = urids.Map(LV2_ATOM__Int);
    // The options point at members rather than at the constructor's arguments, so the values stay
    // readable for as long as the instance lives. The all-zero entry ends the array.
    options_ = {
        {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(std::int32_t), intType,
         &nominalBlock_},
        {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t), intType,
         &maxBlockOption_},
        {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__sequenceSize), sizeof(std::int32_t), intType,
         &sequenceBytes_},
        {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_PARAMETERS__sampleRate), sizeof(float), urids.Map(LV2_ATOM__Float),
         &rateOption_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    featureRecords_ = {
        {LV2_URID__map, urids.MapFeature()},
        {LV2_URID__unmap, urids.UnmapFeature()},
        {LV2_LOG__log, &logFeature_},
        {LV2_OPTIONS__options, options_.data()},
        {LV2_BUF_SIZE__boundedBlockLength, nullptr},
    };
    // Pointers are taken only once featureRecords_ is complete, since growing it would move the
    // records. The null pushed afterwards ends the list for the plug-in.
    for (const LV2_Feature& feature : featureRecords_)
        features_.push_back(&feature);
    features_.push_back(nullptr);

    lv2_atom_forge_init(&forge_, urids.MapFeature());
    midiEvent_ = urids.Map(LV2_MIDI__MidiEvent);
    position_ = urids.Map(LV2_TIME__Position);
    beatsPerMinute_ = urids.Map(LV2_TIME__beatsPerMinute);
    speed_ = urids.Map(LV2_TIME__speed);
    bar_ = urids.Map(LV2_TIME__bar);
    barBeat_ = urids.Map(LV2_TIME__barBeat);

    instance_ = lilv_plugin_instantiate(plugin_, rate, features_.data());
    if (instance_ == nullptr)
        return;

    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    std::vector<float> minimum(ports);
    std::vector<float> maximum(ports);
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin_, minimum.data(), maximum.data(), defaults.data());
    controls_.assign(ports, 0.0f);
    eventBuffer_.assign(static_cast<std::size_t>(sequenceBytes_), 0);
    LilvNode* audio = lilv_new_uri(world_.Get(), LILV_URI_AUDIO_PORT);
    LilvNode* control = lilv_new_uri(world_.Get(), LILV_URI_CONTROL_PORT);
    LilvNode* atom = lilv_new_uri(world_.Get(), LILV_URI_ATOM_PORT);
    LilvNode* input = lilv_new_uri(world_.Get(), LILV_URI_INPUT_PORT);
    // Every audio port's buffer is allocated before any is connected: the vectors do not move afterwards.
    for (std::uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        if (lilv_port_is_a(plugin_, port, audio))
            (lilv_port_is_a(plugin_, port, input) ? audioIn_ : audioOut_).emplace_back(maxBlock, 0.0f);
    }
    // The second pass visits the ports in the same order as the first, so these counters pair each
    // audio port with its buffer. With ports audio in, control, audio in, port 0 gets audioIn_[0]
    // and port 2 gets audioIn_[1].
    std::size_t inputs = 0;
    std::size_t outputs = 0;
    for (std::uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        if (lilv_port_is_a(plugin_, port, audio))
        {
            auto& buffer = lilv_port_is_a(plugin_, port, input) ? audioIn_[inputs++] : audioOut_[outputs++];
            lilv_instance_connect_port(instance_, i, buffer.data());
        }
        else if (lilv_port_is_a(plugin_, port, control))
        {
            // lilv reports a missing default as NaN; such a port starts at 0. controls_ has a slot
            // for every port, audio and atom ones included, so a port index can be used directly.
            controls_[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        }
        else if (lilv_port_is_a(plugin_, port, atom))
        {
            eventPort_ = i;
            lilv_instance_connect_port(instance_, i, eventBuffer_.data());
        }
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(atom);
    lilv_node_free(input);
    // Puts a valid empty sequence in the buffer, which until here holds only zeros.
    WriteEvents({});
}

// The plug-in is freed in the body, before the members are destroyed, so its cleanup can still use
// the log, the options and the connected buffers.
Instance::~Instance()
{
    if (instance_ != nullptr)
        lilv_instance_free(instance_);
}

// Needs a valid instance, because lilv's inline call goes straight through the pointer. LV2
// requires activation before the first run.
void Instance::Activate()
{
    lilv_instance_activate(instance_);
}

void Instance::Deactivate()
{
    lilv_instance_deactivate(instance_);
}

void Instance::WriteEvents(const std::vector<Event>& events)
{
    // Works on a copy because forging changes the write position and the stack of open frames,
    // while the mapped URIDs are all that must carry over to the next block.
    LV2_Atom_Forge forge = forge_; // mapped once, in the constructor
    lv2_atom_forge_set_buffer(&forge, eventBuffer_.data(), eventBuffer_.size());
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    // Events are written in the order given, without sorting, so the caller lists them by rising
    // frame.
    for (const Event& event : events)
    {
        lv2_atom_forge_frame_time(&forge, event.frame);
        if (!event.midi.empty())
        {
            // The header carries the unpadded size, and the write pads the body to 8 bytes. A
            // 3-byte note takes 8 bytes of time, 8 of header and 8 of body, 24 in all.
            lv2_atom_forge_atom(&forge, static_cast<std::uint32_t>(event.midi.size()), midiEvent_);
            lv2_atom_forge_write(&forge, event.midi.data(), static_cast<std::uint32_t>(event.midi.size()));
            continue;
        }
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, position_);
        lv2_atom_forge_key(&forge, beatsPerMinute_);
        lv2_atom_forge_float(&forge, static_cast<float>(event.beatsPerMinute));
        lv2_atom_forge_key(&forge, speed_);
        lv2_atom_forge_float(&forge, static_cast<float>(event.speed));
        lv2_atom_forge_key(&forge, bar_);
        // The bar is written as a whole number, so the cast drops a fraction: 2.75 becomes 2. The
        // position within the bar goes in barBeat.
        lv2_atom_forge_long(&forge, static_cast<std::int64_t>(event.bar));
        lv2_atom_forge_key(&forge, barBeat_);
        lv2_atom_forge_float(&forge, static_cast<float>(event.barBeat));
        lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

void Instance::Run(std::uint32_t frames, const std::vector<Event>& events)
{
    // The audio buffers hold exactly maxBlock_ frames. With 512 announced, a run of 513 throws
    // before the plug-in is called.
    if (frames > maxBlock_)
        throw std::logic_error("a block longer than the host announced");
    // The sequence is rebuilt for each block, so events of the previous block are not played
    // again.
    WriteEvents(events);
    lilv_instance_run(instance_, frames);
}

void Instance::RunRaw(std::uint32_t frames, const std::vector<std::uint8_t>& bytes, std::size_t bufferBytes)
{
    if (frames > maxBlock_ || eventPort_ == UINT32_MAX)
        throw std::logic_error("a block longer than the host announced, or no event input");
    // The buffer ends up as large as the greater of the two sizes: 10 bytes with bufferBytes 64
    // give 54 zeros at the end, and with bufferBytes 0 they stay 10. Dropping spare capacity keeps
    // a read past the end from landing in memory the vector still owns.
    std::vector<std::uint8_t> buffer(bytes);
    if (buffer.size() < bufferBytes)
        buffer.resize(bufferBytes, 0);
    buffer.shrink_to_fit();
    lilv_instance_connect_port(instance_, eventPort_, buffer.data());
    lilv_instance_run(instance_, frames);
    // The local buffer dies on return, so the port must go back to the instance's own buffer
    // before that.
    lilv_instance_connect_port(instance_, eventPort_, eventBuffer_.data());
}

std::uint32_t Instance::Index(const char* symbol) const
{
    LilvNode* node = lilv_new_string(world_.Get(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
    lilv_node_free(node);
    if (port == nullptr)
        throw std::out_of_range(std::string("no port ") + symbol);
    return lilv_port_get_index(plugin_, port);
}

// The reference stays valid for the life of the instance, as controls_ is sized once. The plug-in
// sees a value written here at the next run; an unknown symbol throws from Index.
float& Instance::Control(const char* symbol)
{
    return controls_[Index(symbol)];
}

namespace
{

// Returns a pointer into controls_ rather than a copy. The type is left at 0 here, and SaveState's
// callback fills in the float URID.
const void* PortValue(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type)
{
    auto* instance = static_cast<Instance*>(user);
    const std::uint32_t index = instance->Index(symbol);
    *size = sizeof(float);
    *type = 0;
    return &instance->Controls()[index];
}

} // namespace

std::string Instance::SaveState()
{
    UridMap& urids = world_.Urids();
    // Only input control ports are saved; lilv asks for each.
    const auto value = [](const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type) -> const void* {
        auto* self = static_cast<Instance*>(user);
        const void* data = PortValue(symbol, user, size, type);
        *type = self->world_.Urids().Map(LV2_ATOM__Float);
        return data;
    };
    // lilv combines what the plug-in stores itself with the port values from the callback. The
    // null arguments are the directories for files, which this host does not offer.
    LilvState* state = lilv_state_new_from_instance(plugin_, instance_, urids.MapFeature(), nullptr, nullptr,
                                                    nullptr, nullptr, value, this,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data());
    if (state == nullptr)
        return {};
    char* text = lilv_state_to_string(world_.Get(), urids.MapFeature(), urids.UnmapFeature(), state,
                                      "urn:voltarium-test:state", nullptr);
    // Copied into a string first, because lilv allocated the text and it is freed on the next
    // line.
    std::string result = text != nullptr ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return result;
}

// Port values land in controls_, so the plug-in reads them at the next run. True means that the
// Turtle was parsed; it does not report how the plug-in took the state.
bool Instance::RestoreState(const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string(world_.Get(), world_.Urids().MapFeature(), turtle.c_str());
    if (state == nullptr)
        return false;
    // A value for a port this plug-in does not have (a state of another plug-in's) is passed over, as lilv runs
    // this inside C code that no exception may cross.
    const auto setValue = [](const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t) {
        auto* self = static_cast<Instance*>(user);
        LilvNode* node = lilv_new_string(self->world_.Get(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(self->plugin_, node);
        lilv_node_free(node);
        // Only values the size of a float are taken, since that is what is read through the
        // pointer; other sizes leave the control as it was.
        if (port != nullptr && size == sizeof(float))
            self->Controls()[lilv_port_get_index(self->plugin_, port)] = *static_cast<const float*>(value);
    };
    lilv_state_restore(state, instance_, setValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

} // namespace lv2_test
