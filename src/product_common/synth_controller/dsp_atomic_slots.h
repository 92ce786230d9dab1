#pragma once

#include <array>
#include <atomic>
#include <cstddef>

/** The floats the audio thread and the scripts share without a lock: MIDI seen, levels, transport and load, and
    the scripts' safe-context request. Each slot is read and written as one atomic value. */
class DspAtomicSlots
{
public:
    static constexpr std::size_t kCount = 151;

    // Slots 0-127: value of the last control change with that controller number.
    static constexpr std::size_t kProgramChange = 128;
    static constexpr std::size_t kLevelLeft = 129;
    static constexpr std::size_t kLevelRight = 130;
    static constexpr std::size_t kClipLeft = 131;
    static constexpr std::size_t kClipRight = 132;
    static constexpr std::size_t kMidiActivity = 133;
    static constexpr std::size_t kSafeContextRequest = 134;
    static constexpr std::size_t kTransportPlaying = 136;
    static constexpr std::size_t kTempo = 137;
    static constexpr std::size_t kLoad = 138;
    static constexpr std::size_t kLastController = 139;
    static constexpr std::size_t kPitchBend = 140;
    static constexpr std::size_t kChannelPressure = 141;
    static constexpr std::size_t kSlowLevelLeft = 142;
    static constexpr std::size_t kSlowLevelRight = 143;
    static constexpr std::size_t kHeldNotes = 144; ///< six slots of 24 note bits each
    static constexpr std::size_t kHeldNotesSlots = 6;
    static constexpr std::size_t kNoteOnSeen = 150;

    DspAtomicSlots() noexcept { Reset(); }

    /** Controller values and the program change -1, tempo 120, everything else 0. */
    void Reset() noexcept
    {
        for (std::size_t i = 0; i < kCount; ++i)
            slots_[i].store(i <= kProgramChange ? -1.0f : (i == kTempo ? 120.0f : 0.0f));
    }

    /** The slot's value; 0 for an index out of range. */
    float Get(std::size_t index) const noexcept { return index < kCount ? slots_[index].load() : 0.0f; }
    /** Stores into the slot; an index out of range is ignored. */
    void Set(std::size_t index, float value) noexcept
    {
        if (index < kCount)
            slots_[index].store(value);
    }
    float Exchange(std::size_t index, float value) noexcept
    {
        return index < kCount ? slots_[index].exchange(value) : 0.0f;
    }

private:
    std::array<std::atomic<float>, kCount> slots_;
};
