#pragma once

#include "engine_interface/orx_parameter_controller_interface.h"
#include "parameters/multi_parameter_storage.h"

#include <atomic>
#include <cstdint>
#include <memory>

/** A parameter controller over one storage, or two (the host's and the private one) numbered one after the other.
    Keeps each parameter's normalised value, plain value and definition revision as last seen, so it notices new
    values written by the host and new definitions, and tells its listener about them.

    A controller that reports to the host passes gestures on and stores its values as host automation; the
    kernel's own controller, which mirrors host values into the engine, does neither.

    Threads. The kernel's controller is used at the same time by the audio thread (MIDI links set values, the
    parameter synchronisation reads them) and by the script side under the Lua lock, while the host writes the
    storages from its own threads. So:
    - SetParameter, GetParameter and SyncParameters may run on several threads at once. On a controller that does
      not report to the host and has no listener they never block, allocate or throw, so the audio thread may call
      them (its BeginParameterChange and EndParameterChange do nothing at all).
    - Each parameter's normalised and plain cache live in one atomic word that is replaced whole, so a reader
      never sees the plain value of one write with the normalised value of another. A value publishes nothing
      else, so relaxed order is enough.
    - The storage holds the truth. When two threads set one parameter at once, the storage keeps whichever value
      reached it last; a cache that then differs from the storage is refreshed by the next read, so every thread
      soon reads that same value again.
    - The suppression guard counts for the whole controller, not per thread: while one thread holds it, the
      others' values are not reported to the host either. Only the kernel's controller, which never reports, is
      shared between threads.
    - A listener hears on the thread that noticed the change. A controller that the audio thread uses has none.
    - Definitions are read without a lock, so they change only under the Lua lock while the audio thread does not
      run the instance: at set-up (callbacks.initMultiParameterController) or inside callbacks.safe.
    - Setting the listener or the owns-listener flag, copying and destroying are for one thread at a time, while
      no other thread uses the controller. */
class OrxMultiParameterController final : public OrxParameterControllerInterface
{
public:
    OrxMultiParameterController(MultiParameterStorage& storage, bool reportToHost);
    /** Parameters of second (when not null) follow those of first. */
    OrxMultiParameterController(MultiParameterStorage& first, MultiParameterStorage* second, bool reportToHost);
    /** Same storages, caches and reporting; the copy starts with no listener of its own, since a listener belongs
        to one controller. */
    OrxMultiParameterController(const OrxMultiParameterController& other);
    OrxMultiParameterController& operator=(const OrxMultiParameterController&) = delete;
    /** Deletes the listener when it owns it. */
    ~OrxMultiParameterController() override;

    /** To the first storage, for its automatable parameters, unless notifications are suppressed or the
        controller does not report to the host. Parameters of the second storage make no gestures. */
    void BeginParameterChange(std::uint64_t index) override;
    void EndParameterChange(std::uint64_t index) override;
    /** Converts and stores the value; the storage only hears of it when its normalised form differs from the one
        last stored or from what the storage holds now (a host write in between), as host automation when
        reporting and not suppressed. */
    void SetParameter(std::uint64_t index, float value) override;
    /** The plain value, read again from the storage (telling the listener) when it or its definition changed. */
    float GetParameter(std::uint64_t index) override;
    /** Tells the listener about every parameter whose value or definition changed since it was last seen. */
    void SyncParameters() override;
    /** After values that the plug-in itself changed many at once, each stored under a SuppressNotifications: tells
        the first storage, whose host reads them all again, unless notifications are suppressed or the controller
        does not report to the host. */
    void AnnounceValuesChanged();

    /** The listener is deleted with the controller. */
    void SetOwnsListener(bool owns) noexcept { ownsListener_ = owns; }

    MultiParameterStorage& GetFirstStorage() const noexcept { return *first_; }
    MultiParameterStorage* GetSecondStorage() const noexcept { return second_; }
    bool ReportsToHost() const noexcept { return reportToHost_; }
    /** Both storages' parameters as counted at construction. */
    std::uint64_t GetNumParameters() const noexcept { return count_; }

private:
    struct Location
    {
        MultiParameterStorage* storage;
        std::uint64_t index;
    };

    /** A parameter's cached normalised value and the plain value that goes with it. */
    struct Cached
    {
        float normalised;
        float plain;
    };
    static_assert(std::atomic<Cached>::is_always_lock_free, "the audio thread reads the caches");

    Location Locate(std::uint64_t index) const noexcept;
    /** The definition's revision, 0 beyond the storage's definitions. */
    static std::uint64_t RevisionOf(const Location& at) noexcept;
    bool HasChanged(std::uint64_t index) const noexcept;
    /** Takes the stored value into the caches and tells the listener; returns the plain value. */
    float Refresh(std::uint64_t index);

    MultiParameterStorage* first_;
    MultiParameterStorage* second_;
    std::uint64_t count_;
    std::unique_ptr<std::atomic<Cached>[]> cached_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> revisions_;
    bool reportToHost_;
    bool ownsListener_ = false;
};
