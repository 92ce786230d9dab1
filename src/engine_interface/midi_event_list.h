#pragma once

#include <cstdint>

/** One timed MIDI event as the host, the kernel and the engine pass it around. */
struct MidiEvent
{
    std::uint32_t frame = 0; ///< frames from the start of the current slice
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t data3 = 0; ///< spare byte
    float extra = 0.0f;     ///< value carried by script-injected events; 0 for host events
};

static_assert(sizeof(MidiEvent) == 12, "MidiEvent is a packed 12-byte record");

/** Channel 0-15 of a channel message (status 0x80-0xEF); for status 0xF0 the low nibble of data 1 when its top
    bit is set; -1 otherwise. */
int MidiChannelOf(const MidiEvent& event) noexcept;

/** Time-ordered list of MIDI events.

    Events stay sorted by frame; events of one frame keep their order of insertion. Up to 1024 events live inside
    the object; beyond that the storage moves to the heap and doubles when full. A caller on the audio thread that
    must not allocate checks GetCount() against GetCapacity() before inserting.

    A note-on with velocity 0 is stored as the matching note-off with velocity 64, so readers see one form. */
class MidiEventList
{
public:
    static constexpr std::uint64_t kInlineCapacity = 1024;
    /** Drop limit of Advance meaning "no limit". */
    static constexpr std::uint32_t kNoDropLimit = 0xFFFFFFFFu;

    /** A capacity up to 1024 uses the inline storage; a larger one allocates (falling back to inline storage
        when that fails). */
    explicit MidiEventList(std::uint64_t capacity = kInlineCapacity);
    ~MidiEventList();

    MidiEventList(const MidiEventList&) = delete;
    MidiEventList& operator=(const MidiEventList&) = delete;

    void Clear() noexcept { _count = 0; }
    std::uint64_t GetCount() const noexcept { return _count; }
    std::uint64_t GetCapacity() const noexcept { return _capacity; }

    /** Event i, or an all-zero event when i is not below the count. */
    const MidiEvent& At(std::uint64_t i) const noexcept { return i < _count ? _events[i] : _zeroEvent; }

    /** Inserts after every event of the same or an earlier frame. When the list is full and cannot grow the
        event is dropped and the list stays as it was. */
    void Insert(std::uint32_t frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint8_t data3,
                float extra) noexcept;
    void Add(const MidiEvent& event) noexcept;

    /** Moves the list forward by `frames`: drops leading events earlier than `frames` (at most `maxDrop`, or all
        with kNoDropLimit) and moves the others that many frames earlier, not below frame 0. */
    void Advance(std::uint32_t frames, std::uint32_t maxDrop = kNoDropLimit) noexcept;

private:
    bool Grow() noexcept;

    MidiEvent* _events;
    MidiEvent _zeroEvent{};
    std::uint64_t _capacity = kInlineCapacity;
    std::uint64_t _count = 0;
    MidiEvent _inline[kInlineCapacity];
};
