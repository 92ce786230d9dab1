#pragma once

// Edits that the engine reports from threads other than the host's user-interface thread (its worker thread, its
// own message thread), held until that thread collects them: a VST 3 host's IComponentHandler and an LV2 editor's
// write function may only be called there.
// Among them the engine's word that many values changed at once, which the host reads again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace kx4::shells
{

struct EditRecord
{
    enum class Kind : std::uint8_t
    {
        begin,
        perform,
        end,
        valuesChanged // every value to be read again; no index
    };
    Kind kind = Kind::perform;
    std::int32_t index = 0;
    double value = 0.0;
};

/** A bounded queue of edits in the order they were reported. When full, further edits are dropped: the host then
    misses a gesture, which is better than a reporting thread waiting for the user-interface thread. */
class EditQueue
{
public:
    /** Adds an edit; a caller that must not wait (the audio thread) gives up when the queue is busy. The lock is
        held only to copy one record in or out. */
    bool push(const EditRecord& record, bool mayWait) noexcept
    {
        std::unique_lock<std::mutex> lock(lock_, std::defer_lock);
        if (mayWait)
            lock.lock();
        else if (!lock.try_lock())
            return false;
        if (count_ == records_.size())
            return false;
        records_[(first_ + count_) % records_.size()] = record;
        ++count_;
        return true;
    }

    /** Hands every waiting edit, oldest first, to `deliver`, outside the lock. */
    template <typename Deliver>
    void drain(Deliver&& deliver)
    {
        for (;;)
        {
            EditRecord record;
            {
                const std::lock_guard<std::mutex> lock(lock_);
                if (count_ == 0)
                    return;
                record = records_[first_];
                first_ = (first_ + 1) % records_.size();
                --count_;
            }
            deliver(record);
        }
    }

private:
    std::mutex lock_;
    std::array<EditRecord, 4096> records_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

} // namespace kx4::shells
