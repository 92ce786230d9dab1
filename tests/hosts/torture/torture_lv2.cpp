// The torture host for LV2 plug-ins, through lilv (tests/shells/lv2/lv2_host.h): every plug-in of the bundles
// given, its X11 editor loaded from the UI library the bundle names, in a frame of the host's, sized through
// ui:resize and run by the idle interface. A new sample rate is a new instance, as LV2 has it; state is restored
// and presets loaded only while no block runs. Now and then a block's event input is bytes no host should send.
//
// Usage: torture_lv2 --plugin <bundle folder> [--plugin ...] [--seed N] [--seeds K] [--steps M] [--seconds T]

// The LV2 headers before Xlib's (through torture_run.h), whose macros (Bool) would break them.
#include "shells/lv2/lv2_host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include "hosts/torture/torture_run.h"

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// What the constructor learns about one plug-in, copied into strings so that nothing depends on
// lilv's nodes afterwards. The minimum and maximum vectors are indexed by port number, not by
// position in controls.
struct Kind
{
    std::string uri;
    std::string uiUri;
    std::string uiLibrary;
    std::string bundle;
    std::vector<std::uint32_t> controls; // input control ports
    std::vector<float> minimum, maximum;
};

// One open editor. It must stay at one address from OpenEditor to CloseEditor, because the resize
// record points back at it and the entries of features point into featureRecords; a unique_ptr
// holds it for that reason.
struct Editor
{
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Handle handle = nullptr;
    Window frame = 0;
    int width = 0;
    int height = 0;
    LV2UI_Resize resize{};
    std::vector<LV2_Feature> featureRecords;
    std::vector<const LV2_Feature*> features;
};

// One place for an instance and its editor. Its address is handed to the editor as the controller
// that Write receives, so it must not move while an editor is open.
struct Slot
{
    int kind = 0;
    std::unique_ptr<lv2_test::Instance> instance;
    std::unique_ptr<Editor> editor;
};

// Only notes the size the editor asks for. OpenEditor reads it once instantiate has returned and
// passes it on to the runner, which resizes the frame.
int ResizeFrame(LV2UI_Feature_Handle handle, int width, int height)
{
    auto* editor = static_cast<Editor*>(handle);
    editor->width = width;
    editor->height = height;
    return 0;
}

void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
           const void* buffer)
{
    // A control the editor moved goes to its port, as a host hands it to the audio thread.
    auto* slot = static_cast<Slot*>(controller);
    auto& controls = slot->instance->Controls();
    // Format 0 is LV2's plain float for a control port. Any other format, a wrong size or a port
    // past the end is ignored.
    if (format == 0 && size == sizeof(float) && port < controls.size())
        controls[port] = *static_cast<const float*>(buffer);
}

// Maps the runner's slots and kinds onto lilv instances and LV2 editors. The runner calls Process
// from the audio thread and the other slot methods from the main thread, holding its audio lock
// whenever an instance is made, freed or has its state changed.
class Lv2Format : public torture::TortureFormat
{
public:
    explicit Lv2Format(const std::vector<std::string>& bundles) : world_(bundles)
    {
        LilvWorld* world = world_.Get();
        LilvNode* control = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
        LilvNode* input = lilv_new_uri(world, LILV_URI_INPUT_PORT);
        LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
        const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
        LILV_FOREACH(plugins, i, plugins)
        {
            const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
            char* bundlePath = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)), nullptr);
            std::string bundle = bundlePath != nullptr ? bundlePath : "";
            lilv_free(bundlePath);
            bool ours = false;
            // lilv gives the bundle folder with a closing slash, so a path is accepted with or
            // without it: "/tmp/a.lv2" matches "/tmp/a.lv2/".
            for (const std::string& path : bundles)
                ours = ours || bundle == path + "/" || bundle == path;
            if (!ours)
                continue;
            Kind kind;
            kind.uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
            kind.bundle = bundle;
            const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
            kind.minimum.resize(ports);
            kind.maximum.resize(ports);
            std::vector<float> defaults(ports);
            // lilv writes NaN for a port that declares no minimum or maximum, and HostParameter
            // puts 0 and 1 in its place.
            lilv_plugin_get_port_ranges_float(plugin, kind.minimum.data(), kind.maximum.data(), defaults.data());
            for (std::uint32_t p = 0; p < ports; ++p)
            {
                const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
                if (lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, input))
                    kind.controls.push_back(p);
            }
            if (LilvUIs* uis = lilv_plugin_get_uis(plugin))
            {
                LILV_FOREACH(uis, u, uis)
                {
                    const LilvUI* ui = lilv_uis_get(uis, u);
                    // The first X11 editor wins. A plug-in without one keeps an empty uiLibrary,
                    // which makes OpenEditor return false.
                    if (!lilv_ui_is_a(ui, x11))
                        continue;
                    kind.uiUri = lilv_node_as_uri(lilv_ui_get_uri(ui));
                    char* library = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
                    kind.uiLibrary = library != nullptr ? library : "";
                    lilv_free(library);
                    break;
                }
                lilv_uis_free(uis);
            }
            kinds_.push_back(std::move(kind));
        }
        lilv_node_free(control);
        lilv_node_free(input);
        lilv_node_free(x11);
        // Mapped through the same Urids() that the editors are given, so the numbers in
        // RandomSequence are ones the plug-in can recognise.
        sequenceType_ = world_.Urids().Map(LV2_ATOM__Sequence);
        midiType_ = world_.Urids().Map("http://lv2plug.in/ns/ext/midi#MidiEvent");
    }

    int Kinds() const override { return static_cast<int>(kinds_.size()); }
    // Makes the runner hold its audio lock around SaveAndRestore and ChangeProgram.
    bool StateNeedsQuietAudio() const override { return true; }

    // On failure the slot is left without an instance and why carries the instance's log. On
    // success the instance is already activated, so Process may follow at once.
    bool Create(int slot, int kind, double rate, int maxBlock, std::string& why) override
    {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        s.kind = kind;
        s.instance = std::make_unique<lv2_test::Instance>(world_, kinds_[static_cast<std::size_t>(kind)].uri.c_str(),
                                                          rate, static_cast<std::uint32_t>(maxBlock));
        if (!s.instance->Valid())
        {
            why = s.instance->Log();
            s.instance.reset();
            return false;
        }
        s.instance->Activate();
        return true;
    }

    // Needs an instance in the slot and no open editor, because an editor holds the instance's
    // handle. Deactivating comes first, as LV2 asks before cleanup.
    void Destroy(int slot) override
    {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        s.instance->Deactivate();
        s.instance.reset();
    }

    bool ChangeRate(int slot, double rate, int maxBlock, std::string& why) override
    {
        // Destroy resets only the instance, but the kind is read first so that the new one is
        // plainly the same plug-in. If Create fails, the slot is empty and the runner marks it as
        // not live.
        const int kind = slots_[static_cast<std::size_t>(slot)].kind;
        Destroy(slot);
        return Create(slot, kind, rate, maxBlock, why);
    }

    // Loads the UI library, finds the descriptor by its URI and instantiates it inside the frame.
    // Each failure after dlopen closes the library again, and width and height are written only on
    // success.
    bool OpenEditor(int slot, Window frame, int& width, int& height) override
    {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        if (s.instance == nullptr)
            return false;
        const Kind& kind = kinds_[static_cast<std::size_t>(s.kind)];
        if (kind.uiLibrary.empty())
            return false;
        auto editor = std::make_unique<Editor>();
        editor->frame = frame;
        editor->library = dlopen(kind.uiLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (editor->library == nullptr)
            return false;
        // A library without this symbol gives null; the loop is then skipped and the null
        // descriptor takes the failure path below.
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(editor->library, "lv2ui_descriptor"));
        for (std::uint32_t i = 0; entry != nullptr; ++i)
        {
            const LV2UI_Descriptor* descriptor = entry(i);
            if (descriptor == nullptr)
                break;
            if (kind.uiUri == descriptor->URI)
                editor->descriptor = descriptor;
        }
        if (editor->descriptor == nullptr)
        {
            dlclose(editor->library);
            return false;
        }
        // extension_data is optional in a descriptor. With no idle interface IdleEditor does
        // nothing for this editor.
        editor->idle = static_cast<const LV2UI_Idle_Interface*>(
            editor->descriptor->extension_data != nullptr ? editor->descriptor->extension_data(LV2_UI__idleInterface)
                                                          : nullptr);
        editor->resize = {editor.get(), &ResizeFrame};
        // The parent window's id travels in the data pointer itself, as LV2 passes an X11 parent.
        // The idle feature has no data: its presence alone says that the host will call idle.
        editor->featureRecords = {
            {LV2_UI__parent, reinterpret_cast<void*>(frame)},
            {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(s.instance->Get())},
            {LV2_UI__resize, &editor->resize},
            {LV2_UI__idleInterface, nullptr},
            {LV2_URID__map, world_.Urids().MapFeature()},
            {LV2_URID__unmap, world_.Urids().UnmapFeature()},
        };
        // The pointers are taken only now that the list is full, since a growing vector would move
        // the records under them. LV2 expects the list to end with a null.
        for (const LV2_Feature& feature : editor->featureRecords)
            editor->features.push_back(&feature);
        editor->features.push_back(nullptr);
        LV2UI_Widget widget = nullptr;
        // The editor may ask for a size or write a control during this call, so resize, the
        // features and the slot's instance must all be ready before it.
        editor->handle = editor->descriptor->instantiate(editor->descriptor, kind.uri.c_str(), kind.bundle.c_str(),
                                                         &Write, &s, &widget, editor->features.data());
        if (editor->handle == nullptr)
        {
            dlclose(editor->library);
            return false;
        }
        // An editor that asked for no size gets 640 by 400, the size at which the runner made the
        // frame.
        width = editor->width > 0 ? editor->width : 640;
        height = editor->height > 0 ? editor->height : 400;
        // Moving the unique_ptr leaves the Editor at the same address, so the pointers handed to
        // the plug-in stay good.
        s.editor = std::move(editor);
        return true;
    }

    void CloseEditor(int slot) override
    {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        if (s.editor == nullptr)
            return;
        // The order matters: cleanup runs code from the library and may still use the feature
        // records, so the library closes after it and the Editor is freed last.
        s.editor->descriptor->cleanup(s.editor->handle);
        dlclose(s.editor->library);
        s.editor.reset();
    }

    void IdleEditor(int slot) override
    {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        // The result of idle is not used; when an editor closes is the runner's decision alone.
        if (s.editor != nullptr && s.editor->idle != nullptr)
            s.editor->idle->idle(s.editor->handle);
    }

    // Copies the state of one slot to another. The runner draws the two separately, so they can be
    // the same slot or hold different plug-ins, and RestoreState can then meet a state written by
    // another kind.
    void SaveAndRestore(int from, int to, torture::Random& random) override
    {
        std::string state = slots_[static_cast<std::size_t>(from)].instance->SaveState();
        if (state.empty())
            return;
        // Now and then a state whose patch text the host scribbled on.
        if (random() % 4 == 0)
        {
            // Six characters are overwritten, each with one from '!' to 'z', starting 20 past the
            // beginning of the word so that the word itself survives.
            const auto patch = state.find("patch");
            if (patch != std::string::npos)
                for (int i = 0; i < 6; ++i)
                    state[patch + 20 + random() % std::max<std::size_t>(state.size() - patch - 20, 1)] =
                        static_cast<char>('!' + random() % 90);
        }
        slots_[static_cast<std::size_t>(to)].instance->RestoreState(state);
    }

    void ChangeProgram(int slot, torture::Random&) override
    {
        // LV2 has no programs: the host loads the plug-in's default state, as it loads a preset.
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        LilvNode* uri = lilv_new_uri(world_.Get(), kinds_[static_cast<std::size_t>(s.kind)].uri.c_str());
        // The plug-in's own URI names its default state. Null means it has none, and the step then
        // changes nothing.
        LilvState* state = lilv_state_new_from_world(world_.Get(), world_.Urids().MapFeature(), uri);
        lilv_node_free(uri);
        if (state == nullptr)
            return;
        // No callback for port values is passed, so values stored for control ports do not reach
        // this host's Controls().
        lilv_state_restore(state, s.instance->Get(), nullptr, nullptr, 0, nullptr);
        lilv_state_free(state);
    }

    void HostParameter(int slot, torture::Random& random) override
    {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        const Kind& kind = kinds_[static_cast<std::size_t>(s.kind)];
        if (kind.controls.empty())
            return;
        // The draw picks a position in controls; the port number found there is what indexes
        // minimum, maximum and Controls().
        const std::uint32_t port = kind.controls[random() % kind.controls.size()];
        const float low = std::isnan(kind.minimum[port]) ? 0.0f : kind.minimum[port];
        const float high = std::isnan(kind.maximum[port]) ? 1.0f : kind.maximum[port];
        // The range is cut into 1000 steps with both ends included: from 0 to 10, a draw of 250
        // gives 2.5.
        float value = low + (high - low) * static_cast<float>(random() % 1001) / 1000.0f;
        // One value in 16 is replaced. With a maximum of 1 it becomes 11 or NaN.
        if (random() % 16 == 0) // out of range, or not a number at all
            value = random() % 2 ? high * 10.0f + 1.0f : std::nanf("");
        s.instance->Controls()[port] = value;
        // The editor hears of the same value, bad ones included, in the plain float format that
        // Write accepts.
        if (s.editor != nullptr && s.editor->descriptor->port_event != nullptr)
            s.editor->descriptor->port_event(s.editor->handle, port, sizeof(float), 0, &value);
    }

    // Runs one block and returns false when an output sample is infinite or NaN. A block of 0
    // frames is still run, but leaves no samples to check.
    bool Process(int slot, int frames, const std::vector<torture::MidiEvent>& midi, const torture::Transport& transport,
                 torture::Random& random) override
    {
        lv2_test::Instance& instance = *slots_[static_cast<std::size_t>(slot)].instance;
        if (instance.HasEvents() && random() % 16 == 0)
        {
            // In a buffer as long as the host announced (the rest zeros): the sizes inside may lie, the host may not.
            instance.RunRaw(static_cast<std::uint32_t>(frames), RandomSequence(random),
                            lv2_test::Instance::kEventBufferBytes);
        }
        else
        {
            std::vector<lv2_test::Event> events;
            // One block in four starts with the transport's position at frame 0, ahead of the
            // notes.
            if (random() % 4 == 0)
            {
                lv2_test::Event position{0, {}};
                position.beatsPerMinute = transport.tempo;
                position.speed = transport.playing ? 1.0 : 0.0;
                // Bars are counted as four quarters: 9.5 quarters is bar 2, beat 1.5. Before the
                // start the beat is held at 0, so -3 quarters is bar -1, beat 0.
                position.bar = std::floor(transport.quarters / 4.0);
                position.barBeat = std::fmod(std::max(transport.quarters, 0.0), 4.0);
                events.push_back(position);
            }
            // Messages with no bytes, which the runner makes on purpose, are dropped here.
            for (const torture::MidiEvent& event : midi)
                if (!event.bytes.empty())
                    events.push_back({static_cast<std::uint32_t>(event.frame), event.bytes});
            instance.Run(static_cast<std::uint32_t>(frames), events);
        }
        for (std::uint32_t c = 0; c < instance.Outputs(); ++c)
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite(instance.Output(c)[static_cast<std::size_t>(i)]))
                    return false;
        return true;
    }

private:
    /** A sequence header with a size that may lie, then events whose sizes may lie, then bytes at random. */
    std::vector<std::uint8_t> RandomSequence(torture::Random& random) const
    {
        std::vector<std::uint8_t> bytes;
        // Writes the lowest byte first, so put(0x90, 4) gives 90 00 00 00; higher bytes of a
        // larger value are cut off.
        const auto put = [&bytes](std::uint64_t value, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i)
                bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        };
        // The sequence header: size, type, then eight zero bytes for its unit and padding. Half of
        // the sizes are below 512, the others any 32-bit number.
        put(random() % 2 ? random() % 512 : random(), 4);
        put(random() % 8 ? sequenceType_ : random() % 64, 4);
        put(0, 8);
        const int events = static_cast<int>(random() % 6);
        for (int i = 0; i < events; ++i)
        {
            put(random() % 600, 8);
            // Three sizes in four are 0 to 7 and true. The others can be any 32-bit number, though
            // at most 8 bytes of body follow.
            const std::uint32_t size =
                random() % 4 ? static_cast<std::uint32_t>(random() % 8) : static_cast<std::uint32_t>(random());
            put(size, 4);
            put(random() % 4 ? midiType_ : random() % 64, 4);
            const std::size_t body = std::min<std::size_t>(size, 8);
            for (std::size_t b = 0; b < body; ++b)
                bytes.push_back(static_cast<std::uint8_t>(random()));
            // LV2 places events on 8-byte boundaries. After the 16-byte header, an event of 3
            // bytes ends at 16 + 16 + 3 = 35 and is padded to 40.
            while (bytes.size() % 8 != 0)
                bytes.push_back(0);
        }
        // With five events of 24 bytes and the longest tail of 23, the whole is at most 16 + 120 +
        // 23 = 159 bytes.
        const std::size_t tail = random() % 24;
        for (std::size_t b = 0; b < tail; ++b)
            bytes.push_back(static_cast<std::uint8_t>(random()));
        return bytes;
    }

    // Declared before slots_ and so destroyed after it: instances still in a slot go before the
    // world they came from.
    lv2_test::World world_;
    std::vector<Kind> kinds_;
    // As many as the runner's kMaxInstances; the slot numbers it passes are used unchecked.
    std::array<Slot, 8> slots_;
    std::uint32_t sequenceType_ = 0;
    std::uint32_t midiType_ = 0;
};

} // namespace

// Returns 2 when no plug-in matches, as RunTorture does when its setup fails, so that 1 is left to
// mean a fault was found.
int main(int argc, char** argv)
{
    const torture::TortureOptions options = torture::ParseTortureOptions(argc, argv);
    Lv2Format format(options.plugins);
    if (format.Kinds() == 0)
    {
        std::fprintf(stderr, "no LV2 plug-in in the bundles given\n");
        return 2;
    }
    return torture::RunTorture(options, format);
}
