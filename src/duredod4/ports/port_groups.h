#pragma once

#include "duredod4/ports/audio_ports.h"
#include "duredod4/ports/cv_ports.h"
#include "duredod4/ports/midi_ports.h"

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>

// Builders for a run of ports held in a plain member array: each first makes its ports unregistered; when an
// owner and a base name are given it makes them again registered as base name + "1" .. base name + "N", in order,
// and then records them as one named array of stride one port. Called from the owner's constructor.

namespace nd4
{

namespace detail
{

// Re-constructs ports[0..count) in place, registered under baseName + index, and records the array. Ports are
// trivially destructible, so constructing over them is all it takes.
template <typename Port, typename... Args>
void InitPortGroup(Port* ports, std::size_t count, ModuleBase* owner, const char* baseName, IOKind kind, Args... args)
{
    static_assert(std::is_trivially_destructible_v<Port>);
    for (std::size_t i = 0; i < count; ++i)
    {
        new (&ports[i]) Port(nullptr, nullptr, args...);
    }
    if (owner == nullptr || baseName == nullptr)
    {
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::string name = baseName + std::to_string(i + 1);
        new (&ports[i]) Port(owner, name.c_str(), args...);
    }
    RegisterArray(*owner, ports, static_cast<int64_t>(count), static_cast<int64_t>(sizeof(Port)), baseName, kind);
}

} // namespace detail

template <std::size_t N>
void InitInputVarArray(InputVar* ports, ModuleBase* owner, const char* name, float defaultValue)
{
    detail::InitPortGroup(ports, N, owner, name, kCVInput, defaultValue);
}

template <std::size_t N>
void InitLedVarArray(OutputLed* ports, ModuleBase* owner, const char* name)
{
    detail::InitPortGroup(ports, N, owner, name, kCVOutput, 0.0f, OutputLed::kDefaultDecay);
}

// Port is InputBuffer or HybridInputBuffer; the element type is kept, so hybrid inputs stay hybrid.
template <std::size_t N, typename Port>
void InitInputBufferArray(Port* ports, ModuleBase* owner, const char* name)
{
    static_assert(std::is_base_of_v<InputBuffer, Port> && sizeof(Port) == sizeof(InputBuffer));
    detail::InitPortGroup(ports, N, owner, name, kAudioInput);
}

template <std::size_t N>
void InitOutputBufferArray(OutputBuffer* ports, ModuleBase* owner, const char* name)
{
    detail::InitPortGroup(ports, N, owner, name, kAudioOutput, 0.0f);
}

// Four / eight CV inputs with one default.
inline void InitInputVarArray4(InputVar* ports, ModuleBase* owner, const char* name, float defaultValue)
{
    InitInputVarArray<4>(ports, owner, name, defaultValue);
}

inline void InitInputVarArray8(InputVar* ports, ModuleBase* owner, const char* name, float defaultValue)
{
    InitInputVarArray<8>(ports, owner, name, defaultValue);
}

// LEDs at 0 with decay 0.996.
inline void InitLedVarPair(OutputLed* ports, ModuleBase* owner, const char* name)
{
    InitLedVarArray<2>(ports, owner, name);
}

inline void InitLedVarTriple(OutputLed* ports, ModuleBase* owner, const char* name)
{
    InitLedVarArray<3>(ports, owner, name);
}

inline void InitLedVarArray6(OutputLed* ports, ModuleBase* owner, const char* name)
{
    InitLedVarArray<6>(ports, owner, name);
}

// Audio inputs on the silent buffer; a stereo input is a pair.
template <typename Port>
void InitInputBufferPair(Port* ports, ModuleBase* owner, const char* name)
{
    InitInputBufferArray<2>(ports, owner, name);
}

template <typename Port>
void InitInputBufferArray4(Port* ports, ModuleBase* owner, const char* name)
{
    InitInputBufferArray<4>(ports, owner, name);
}

// Silent audio outputs; a stereo output is a pair.
inline void InitOutputBufferPair(OutputBuffer* ports, ModuleBase* owner, const char* name)
{
    InitOutputBufferArray<2>(ports, owner, name);
}

// Three outputs that may be computed as a single frame while no audio input reads them.
inline void InitOutputBufferTriple(OutputBuffer* ports, ModuleBase* owner, const char* name)
{
    InitOutputBufferArray<3>(ports, owner, name);
    for (std::size_t i = 0; i < 3; ++i)
    {
        ports[i].constantCapable = true;
    }
}

} // namespace nd4
