#pragma once

#include <array>
#include <atomic>

/** One MIDI link: for each 7-bit controller value, the plain value a parameter takes. */
struct MidiLink
{
    int control = 0;   ///< 0-127 controller number, 128 channel pressure, 129 pitch bend
    int channel = 0;   ///< 0-15, or MidiLinkMap::kAnyChannel
    int parameter = 0; ///< counted from 1
    std::array<std::atomic<float>, 128> values{};
    std::atomic<MidiLink*> next{nullptr};
    std::atomic<bool> removed{false};
    std::atomic<bool> valid{false};
};

/** The MIDI links of one instance: a list of links per control.

    Scripts change the map under the Lua lock while the audio thread walks it without one. A link is invalid while
    its values are written, and removal only marks it, so a walk never sees half a link. Compact unlinks and frees
    removed links and must therefore only run while the audio thread is not processing. */
class MidiLinkMap
{
public:
    static constexpr int kControlCount = 130;
    static constexpr int kChannelPressure = 128;
    static constexpr int kPitchBend = 129;
    static constexpr int kAnyChannel = 16;
    static constexpr int kValueCount = 128;

    MidiLinkMap() = default;
    /** Frees every link. */
    ~MidiLinkMap();

    MidiLinkMap(const MidiLinkMap&) = delete;
    MidiLinkMap& operator=(const MidiLinkMap&) = delete;

    /** Adds the link (control, channel, parameter), or refills the existing one, removed or not, stretching the
        `count` values (1-128) over the 128 controller values. False when a new link could not be allocated. */
    bool Add(int control, int channel, int parameter, const float* values, int count) noexcept;
    /** Marks the first link of the control with this channel and parameter that is not yet removed. */
    void Remove(int control, int channel, int parameter) noexcept;
    void RemoveAll() noexcept;
    void RemoveByParameter(int parameter) noexcept;
    /** Frees removed links. Only while no walk is running. */
    void Compact() noexcept;

    bool IsEnabled() const noexcept { return enabled_.load(); }

    /** Calls fn(link) for each valid link of `control` that is not removed, front first. Lock-free. */
    template <typename Function>
    void ForEachLink(int control, Function&& fn) const noexcept
    {
        if (control < 0 || control >= kControlCount)
            return;
        for (const MidiLink* link = heads_[control].load(std::memory_order_acquire); link != nullptr;
             link = link->next.load(std::memory_order_acquire))
        {
            if (!link->removed.load(std::memory_order_acquire) && link->valid.load(std::memory_order_acquire))
                fn(*link);
        }
    }

private:
    std::array<std::atomic<MidiLink*>, kControlCount> heads_{};
    std::atomic<bool> enabled_{true};
};
