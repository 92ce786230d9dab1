#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "duredod4/ports/io_kind.h"

namespace Voltarium
{

/** The two-channel FIFOs between host buffers of any length and the fixed internal blocks.

    The input side collects host frames until a whole block is there; the output side holds the last rendered
    block until the host has taken it. Priming the input with one block of zeros gives the engine its latency of
    exactly one block. */
struct BlockFifo
{
    static constexpr std::size_t kChannels = 2;
    /** Input fill meaning "not primed": the next host call primes first. */
    static constexpr std::uint64_t kUnprimed = nd4::kAudioBufferSize + 1;

    float input[kChannels][nd4::kAudioBufferSize] = {};
    std::uint64_t inputFill = kUnprimed;
    float output[kChannels][nd4::kAudioBufferSize] = {};
    std::uint64_t outputAvailable = 0;
    std::uint64_t readPosition = 0;

    /** Forget everything; the next host call starts with one block of silence on the input side. */
    void Reprime() noexcept
    {
        inputFill = kUnprimed;
        outputAvailable = 0;
        readPosition = 0;
    }

    bool NeedsPriming() const noexcept { return inputFill >= kUnprimed; }

    void Prime(std::uint64_t blockLength) noexcept
    {
        for (float* channel : input)
            std::fill_n(channel, blockLength, 0.0f);
        inputFill = blockLength;
    }

    void SilenceOutput(std::uint64_t blockLength) noexcept
    {
        for (float* channel : output)
            std::fill_n(channel, blockLength, 0.0f);
    }
};

} // namespace Voltarium
