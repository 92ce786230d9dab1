#pragma once

#include "product_common/engine_interface/orx_parameter_controller_interface.h"
#include "product_common/parameters/multi_parameter_storage.h"

#include <cstdint>
#include <vector>

/** A parameter controller over one storage, or two (the host's and the private one) numbered one after the other.
    Keeps each parameter's normalised value, plain value and definition revision as last seen, so it notices new
    values written by the host and new definitions, and tells its listener about them.

    A controller that reports to the host passes gestures on and stores its values as host automation; the
    kernel's own controller, which mirrors host values into the engine, does neither.

    Used by one thread at a time. */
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
    /** Converts and stores the value; the storage only hears of it when the normalised value changes, as host
        automation when reporting and not suppressed. */
    void SetParameter(std::uint64_t index, float value) override;
    /** The plain value, read again from the storage (telling the listener) when it or its definition changed. */
    float GetParameter(std::uint64_t index) override;
    /** Tells the listener about every parameter whose value or definition changed since it was last seen. */
    void SyncParameters() override;

    /** The listener is deleted with the controller. */
    void SetOwnsListener(bool owns) noexcept { ownsListener_ = owns; }

    MultiParameterStorage& GetFirstStorage() const noexcept { return *first_; }
    MultiParameterStorage* GetSecondStorage() const noexcept { return second_; }
    bool ReportsToHost() const noexcept { return reportToHost_; }
    /** Both storages' parameters as counted at construction. */
    std::uint64_t GetNumParameters() const noexcept { return normalised_.size(); }

private:
    struct Location
    {
        MultiParameterStorage* storage;
        std::uint64_t index;
    };

    Location Locate(std::uint64_t index) const noexcept;
    bool HasChanged(std::uint64_t index) const noexcept;
    void Refresh(std::uint64_t index);

    MultiParameterStorage* first_;
    MultiParameterStorage* second_;
    std::vector<float> normalised_;
    std::vector<float> plain_;
    std::vector<std::uint64_t> revisions_;
    bool reportToHost_;
    bool ownsListener_ = false;
};
