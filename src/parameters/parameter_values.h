#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

/** The normalised values of a parameter storage. Hosts write them from their own threads while the audio thread
    reads them, so each value is an atomic float; no lock is taken. Resizing is done during set-up only. */
class ParameterValues
{
public:
    std::uint64_t GetCount() const noexcept { return count_; }

    /** Keeps the values that remain; new values are 0. */
    void Resize(std::uint64_t count)
    {
        auto resized = std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i)
        {
            resized[i].store(i < count_ ? values_[i].load(std::memory_order_relaxed) : 0.0f, std::memory_order_relaxed);
        }
        values_ = std::move(resized);
        count_ = count;
    }

    /** 0 beyond the count. */
    float Get(std::uint64_t index) const noexcept
    {
        return index < count_ ? values_[index].load(std::memory_order_relaxed) : 0.0f;
    }

    /** Ignored beyond the count; the value is stored as it comes. */
    void Set(std::uint64_t index, float value) noexcept
    {
        if (index < count_)
        {
            values_[index].store(value, std::memory_order_relaxed);
        }
    }

private:
    std::unique_ptr<std::atomic<float>[]> values_;
    std::uint64_t count_ = 0;
};
