#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Joins N MIDI streams into one: every event of "inMidi1", in order, then every event of "inMidi2", and so on.
    Nothing is sorted or filtered; events beyond kMaxMidi are dropped (later inputs first), one message line each.
    Keeps no state between blocks. */
template <std::size_t N>
class MidiMerge final : public Module<MidiMerge<N>>
{
public:
    MidiInputArray<N> inMidi{this, "inMidi"};
    OutputMidi outMidi{this, "outMidi"};

    explicit MidiMerge(float rate) : Module<MidiMerge<N>>(rate) {}

    void ProcessBlock(std::size_t) noexcept
    {
        outMidi.Clear();
        for (const InputMidi& input : inMidi)
        {
            for (const MidiEvent& event : input.Events())
            {
                outMidi.Append(event);
            }
        }
    }

    void ProcessAlternateBlock(std::size_t) noexcept {}
};

} // namespace nd4
