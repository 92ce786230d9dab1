#pragma once

#include "duredod4/ports/port_groups.h"

#include <cstddef>

// Port arrays: a plain member holding N ports of one type named base name + "1" .. base name + "N". Each element
// is registered like a single port, then the array is recorded under its base name.
//
//   nd4::CVInputArray<4> inValue{this, "inValue", 0.0f};    // inValue1 .. inValue4
//   nd4::AudioInputArray<2, nd4::HybridInputBuffer> inSignal{this, "inSignal"};

namespace nd4
{

template <typename Port, std::size_t N>
struct PortArray
{
    Port ports[N];

    static constexpr std::size_t size() noexcept { return N; }
    Port& operator[](std::size_t i) noexcept { return ports[i]; }
    const Port& operator[](std::size_t i) const noexcept { return ports[i]; }
    Port* begin() noexcept { return ports; }
    Port* end() noexcept { return ports + N; }
    const Port* begin() const noexcept { return ports; }
    const Port* end() const noexcept { return ports + N; }
};

template <std::size_t N>
struct CVInputArray : PortArray<InputVar, N>
{
    CVInputArray() noexcept = default;
    CVInputArray(ModuleBase* owner, const char* baseName, float defaultValue)
    {
        InitInputVarArray<N>(this->ports, owner, baseName, defaultValue);
    }
};

template <std::size_t N>
struct CVOutputArray : PortArray<OutputVar, N>
{
    CVOutputArray() noexcept = default;
    CVOutputArray(ModuleBase* owner, const char* baseName, float defaultValue)
    {
        detail::InitPortGroup(this->ports, N, owner, baseName, kCVOutput, defaultValue);
    }
};

// LEDs at 0 with decay 0.996.
template <std::size_t N>
struct LedOutputArray : PortArray<OutputLed, N>
{
    LedOutputArray() noexcept = default;
    LedOutputArray(ModuleBase* owner, const char* baseName) { InitLedVarArray<N>(this->ports, owner, baseName); }
};

// Port is InputBuffer or HybridInputBuffer.
template <std::size_t N, typename Port = InputBuffer>
struct AudioInputArray : PortArray<Port, N>
{
    AudioInputArray() noexcept = default;
    AudioInputArray(ModuleBase* owner, const char* baseName) { InitInputBufferArray<N>(this->ports, owner, baseName); }
};

template <std::size_t N>
struct AudioOutputArray : PortArray<OutputBuffer, N>
{
    AudioOutputArray() noexcept = default;
    AudioOutputArray(ModuleBase* owner, const char* baseName)
    {
        InitOutputBufferArray<N>(this->ports, owner, baseName);
    }
};

template <std::size_t N>
struct MidiInputArray : PortArray<InputMidi, N>
{
    MidiInputArray() noexcept = default;
    MidiInputArray(ModuleBase* owner, const char* baseName)
    {
        detail::InitPortGroup(this->ports, N, owner, baseName, kMidiInput);
    }
};

// R rows of C audio inputs; element (r, c) is named base name + r + "_" + c (both from 1). Each row is recorded as
// an array named base name + r + "_", then the whole as a matrix.
template <std::size_t R, std::size_t C, typename Port = InputBuffer>
struct AudioInputMatrix
{
    AudioInputArray<C, Port> rows[R];

    AudioInputMatrix() noexcept = default;
    AudioInputMatrix(ModuleBase* owner, const char* baseName)
    {
        if (owner == nullptr || baseName == nullptr)
        {
            return;
        }
        for (std::size_t r = 0; r < R; ++r)
        {
            const std::string rowName = baseName + std::to_string(r + 1) + "_";
            new (&rows[r]) AudioInputArray<C, Port>(owner, rowName.c_str());
        }
        RegisterInputBufferMatrix(*owner, &rows[0][0], static_cast<int64_t>(R), static_cast<int64_t>(C),
                                  static_cast<int64_t>(sizeof(Port)), baseName);
    }

    static constexpr std::size_t rowCount() noexcept { return R; }
    static constexpr std::size_t columnCount() noexcept { return C; }
    AudioInputArray<C, Port>& operator[](std::size_t r) noexcept { return rows[r]; }
    const AudioInputArray<C, Port>& operator[](std::size_t r) const noexcept { return rows[r]; }
};

static_assert(sizeof(AudioInputArray<3>) == 3 * sizeof(InputBuffer), "matrix rows are contiguous elements");

} // namespace nd4
