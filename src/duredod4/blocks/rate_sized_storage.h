#pragma once

// Buffers whose length follows the sample rate, re-timed on the audio thread between two blocks: the editing thread
// reserves a spare of the coming length (ReserveForSampleRate), and the audio thread's PrepareForSampleRate swaps
// it in instead of allocating. The swapped-out storage stays in the spare until the next reservation or the end of
// the object, so it is never freed on the audio thread either.

#include <cstddef>
#include <vector>

namespace nd4
{

/** Makes `spare` hold `length` elements when `buffer` does not have that length already, else empties it.
    Allocates: editing thread only, never during a block. */
template <typename T>
void ReserveSpare(const std::vector<T>& buffer, std::vector<T>& spare, std::size_t length)
{
    std::vector<T>(length != buffer.size() ? length : 0).swap(spare);
}

/** Gives `buffer` `length` elements: kept when it has them, swapped with the spare when that has them (no
    allocation), else resized (allocates). The contents are left for the caller to clear. */
template <typename T>
void SizeFromSpare(std::vector<T>& buffer, std::vector<T>& spare, std::size_t length)
{
    if (buffer.size() == length)
        return;
    if (spare.size() == length)
    {
        buffer.swap(spare);
        return;
    }
    buffer.resize(length);
    buffer.shrink_to_fit();
}

} // namespace nd4
