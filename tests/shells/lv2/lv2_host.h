#pragma once

// A small LV2 host on lilv, as the tests load the bundles: a world that reads the bundles' Turtle (and the LV2
// schemas from lv2-dev) as hosts do, and instances with every port connected to buffers of the host's own, the
// features a host offers (urid:map, options with the block lengths and rate, bounded block length, log), MIDI and
// transport on the event input and state saved and restored through lilv.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace lv2_test
{

/** The host's URI map; thread-safe, as plug-ins may map from any thread but the audio thread. */
class UridMap
{
public:
    UridMap();
    LV2_URID Map(const char* uri);
    const char* Unmap(LV2_URID urid);
    LV2_URID_Map* MapFeature() { return &map_; }
    LV2_URID_Unmap* UnmapFeature() { return &unmap_; }

private:
    std::mutex lock_;
    std::unordered_map<std::string, LV2_URID> ids_;
    std::vector<std::unique_ptr<std::string>> uris_;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
};

/** A lilv world with the given bundles and the LV2 schemas loaded; nothing else from the machine. */
class World
{
public:
    explicit World(const std::vector<std::string>& bundles);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    LilvWorld* Get() const { return world_; }
    const LilvPlugin* Plugin(const char* uri) const;
    /** A URI node owned by the world until it ends. */
    const LilvNode* Node(const std::string& uri);
    UridMap& Urids() { return urids_; }

private:
    LilvWorld* world_;
    std::vector<LilvNode*> nodes_;
    UridMap urids_;
};

/** A MIDI or transport event for the event input. */
struct Event
{
    std::uint32_t frame;
    std::vector<std::uint8_t> midi; // empty for a transport position
    double beatsPerMinute = 0.0;
    double speed = 0.0;
    double bar = 0.0;
    double barBeat = 0.0;
};

/** One instance with every port connected. Audio ports get buffers of `maxBlock` frames, the event input one of
    `sequenceBytes` bytes, as the options announce. */
class Instance
{
public:
    static constexpr std::uint32_t kEventBufferBytes = 65536;

    Instance(World& world, const char* uri, double rate, std::uint32_t maxBlock,
             std::uint32_t sequenceBytes = kEventBufferBytes);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool Valid() const { return instance_ != nullptr; }
    LilvInstance* Get() const { return instance_; }
    const LilvPlugin* Plugin() const { return plugin_; }
    /** What the plug-in wrote to the host's log. */
    const std::string& Log() const { return *log_; }
    void ClearLog() { log_->clear(); }

    void Activate();
    void Deactivate();
    /** Runs one block of `frames` with these events; the inputs as set in Input(). */
    void Run(std::uint32_t frames, const std::vector<Event>& events = {});
    /** Runs one block with the event input connected, for this run only, to a buffer of its own holding exactly
        these bytes (at least `bufferBytes`, the rest zero), so that a read past them is one past the buffer. */
    void RunRaw(std::uint32_t frames, const std::vector<std::uint8_t>& bytes, std::size_t bufferBytes = 0);

    std::vector<float>& Input(std::uint32_t channel) { return audioIn_[channel]; }
    const std::vector<float>& Output(std::uint32_t channel) const { return audioOut_[channel]; }
    std::uint32_t Inputs() const { return static_cast<std::uint32_t>(audioIn_.size()); }
    bool HasEvents() const { return eventPort_ != UINT32_MAX; }
    std::uint32_t Outputs() const { return static_cast<std::uint32_t>(audioOut_.size()); }

    /** The value of the control port with this symbol (input or output). */
    float& Control(const char* symbol);
    /** The index of the port with this symbol. */
    std::uint32_t Index(const char* symbol) const;
    /** Control ports: the values as the host holds them, by index (output ones as the plug-in last wrote). */
    std::vector<float>& Controls() { return controls_; }

    /** The state as lilv saves it and writes it as Turtle. */
    std::string SaveState();
    /** Restores a state saved as Turtle: false when lilv cannot read it. */
    bool RestoreState(const std::string& turtle);

private:
    void WriteEvents(const std::vector<Event>& events);

    World& world_;
    const LilvPlugin* plugin_;
    double rate_;
    std::uint32_t maxBlock_;
    LilvInstance* instance_ = nullptr;
    std::unique_ptr<std::string> log_;
    LV2_Log_Log logFeature_{};
    std::vector<LV2_Options_Option> options_;
    std::int32_t nominalBlock_;
    std::int32_t maxBlockOption_;
    std::int32_t sequenceBytes_;
    float rateOption_;
    std::vector<LV2_Feature> featureRecords_;
    std::vector<const LV2_Feature*> features_;
    std::vector<std::vector<float>> audioIn_;
    std::vector<std::vector<float>> audioOut_;
    std::vector<float> controls_;
    std::vector<std::uint8_t> eventBuffer_;
    // Mapped once: a run maps nothing, as a host's audio thread does not.
    LV2_Atom_Forge forge_{};
    LV2_URID midiEvent_ = 0, position_ = 0, beatsPerMinute_ = 0, speed_ = 0, bar_ = 0, barBeat_ = 0;
    std::uint32_t eventPort_ = UINT32_MAX;
};

} // namespace lv2_test
