#pragma once

#include "parameters/multi_parameter_storage.h"
#include "parameters/parameter_values.h"

#include <atomic>

class AudioEffectX;

/** The parameters the host sees, owned by the instance's VST2 adapter: automation, gestures and new definitions
    go to the host through the adapter. The host's setParameter writes the values directly. While the host itself
    sets the instance up or restores its state, the host is told nothing: what changes then is the host's doing,
    and a host that heard of it would take it for the user's.

    Names up to 64 bytes and value texts up to 8 (the VST2 display limit); hosts whose vendor is "MAGIX" get names
    of at most 8 bytes as well. */
class MultiParameterStorageVST final : public MultiParameterStorage
{
public:
    /** Asks the adapter's host for its vendor. The adapter outlives the storage. */
    explicit MultiParameterStorageVST(AudioEffectX& adapter);

    void Resize(std::uint64_t count) override;
    float GetValue(std::uint64_t index) const noexcept override { return values_.Get(index); }
    void SetValue(std::uint64_t index, float value) noexcept override { values_.Set(index, value); }
    /** Stores the value, then sends audioMasterAutomate (nothing when the adapter has no host callback). */
    void SetValueAutomated(std::uint64_t index, float value) override;
    /** audioMasterBeginEdit and audioMasterEndEdit. */
    void BeginEdit(std::uint64_t index) override;
    void EndEdit(std::uint64_t index) override;
    /** audioMasterUpdateDisplay. */
    void InfoChanged() override;
    /** audioMasterUpdateDisplay: the one call a VST2 host re-reads the values on. */
    void ValuesChanged() override;

    /** While one lives, a call of the host's is in progress that sets the instance up or restores its state: values
        are stored, and the host hears nothing. Guards nest. */
    class HostCall
    {
    public:
        explicit HostCall(MultiParameterStorageVST& storage) noexcept : storage_(storage)
        {
            storage_.hostCalls_.fetch_add(1);
        }
        ~HostCall() { storage_.hostCalls_.fetch_sub(1); }
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

    private:
        MultiParameterStorageVST& storage_;
    };

private:
    bool Quiet() const noexcept { return hostCalls_.load() > 0; }

    AudioEffectX& adapter_;
    ParameterValues values_;
    std::atomic<int> hostCalls_{0};
};
