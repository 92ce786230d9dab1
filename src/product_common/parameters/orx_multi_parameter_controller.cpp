/*
 * Keeps a cached copy of each parameter and compares it with the storages to find out what
 * changed. Values travel two ways: SetParameter converts a plain value and writes it to the
 * storage, while GetParameter and SyncParameters pull in what others wrote and tell the listener.
 * Locate maps the controller's single numbering onto the two storages, and the three cache vectors
 * share that numbering. Changes are found by polling, so one that nobody asks for stays unreported
 * until the next sync.
 */
#include "product_common/parameters/orx_multi_parameter_controller.h"

#include <cmath>

namespace
{

/** Two NaNs written by a host count as the same value, so they are not reported again and again. */
bool Differs(float a, float b) noexcept
{
    // NaN compares unequal even to itself, hence the second test. A change between NaN and a
    // number still counts as different.
    return a != b && !(std::isnan(a) && std::isnan(b));
}

} // namespace

OrxMultiParameterController::OrxMultiParameterController(MultiParameterStorage& storage, bool reportToHost)
    : OrxMultiParameterController(storage, nullptr, reportToHost)
{}

OrxMultiParameterController::OrxMultiParameterController(MultiParameterStorage& first, MultiParameterStorage* second,
                                                         bool reportToHost)
    : first_(&first), second_(second), reportToHost_(reportToHost)
{
    const std::uint64_t count = first.GetNumParameters() + (second != nullptr ? second->GetNumParameters() : 0);
    normalised_.resize(static_cast<std::size_t>(count));
    plain_.resize(static_cast<std::size_t>(count));
    revisions_.resize(static_cast<std::size_t>(count));
    // The caches start out equal to the storages, so the first sync reports only what changed
    // after construction.
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const Location at = Locate(i);
        const float normalised = at.storage->GetValue(at.index);
        const ParameterDefinition* definition = at.storage->GetDefinition(at.index);
        normalised_[i] = normalised;
        plain_[i] = definition != nullptr ? definition->ToPlain(normalised) : 0.0f;
        revisions_[i] = definition != nullptr ? definition->GetRevision() : 0;
    }
}

// ownsListener_ is left at its default of false, so destroying the copy cannot delete the
// original's listener.
OrxMultiParameterController::OrxMultiParameterController(const OrxMultiParameterController& other)
    : OrxParameterControllerInterface(), first_(other.first_), second_(other.second_), normalised_(other.normalised_),
      plain_(other.plain_), revisions_(other.revisions_), reportToHost_(other.reportToHost_)
{}

OrxMultiParameterController::~OrxMultiParameterController()
{
    if (ownsListener_)
    {
        delete GetListener(); // unlinks itself
    }
}

OrxMultiParameterController::Location OrxMultiParameterController::Locate(std::uint64_t index) const noexcept
{
    const std::uint64_t firstCount = first_->GetNumParameters();
    // With 10 parameters in the first storage, index 12 is index 2 of the second. The upper end is
    // not checked here, so callers keep the index below the cached count.
    if (index < firstCount || second_ == nullptr)
    {
        return {first_, index};
    }
    return {second_, index - firstCount};
}

bool OrxMultiParameterController::HasChanged(std::uint64_t index) const noexcept
{
    const Location at = Locate(index);
    const ParameterDefinition* definition = at.storage->GetDefinition(at.index);
    const std::uint64_t revision = definition != nullptr ? definition->GetRevision() : 0;
    // The revision is compared as well, because a new definition can give another plain value for
    // the same normalised one.
    return revision != revisions_[index] || Differs(at.storage->GetValue(at.index), normalised_[index]);
}

void OrxMultiParameterController::Refresh(std::uint64_t index)
{
    const Location at = Locate(index);
    const float normalised = at.storage->GetValue(at.index);
    const ParameterDefinition* definition = at.storage->GetDefinition(at.index);
    const float plain = definition != nullptr ? definition->ToPlain(normalised) : 0.0f;
    // All three caches are written before the listener is called, so a listener that reads this
    // parameter back gets the new value from a cache that is already up to date.
    normalised_[index] = normalised;
    plain_[index] = plain;
    revisions_[index] = definition != nullptr ? definition->GetRevision() : 0;
    if (OrxParameterListener* listener = GetListener(); listener != nullptr)
    {
        listener->ParameterChanged(index, plain);
    }
}

void OrxMultiParameterController::BeginParameterChange(std::uint64_t index)
{
    if (AreNotificationsSuppressed() || !reportToHost_)
    {
        return;
    }
    if (const ParameterDefinition* definition = first_->GetDefinition(index);
        definition != nullptr && definition->CanAutomate())
    {
        first_->BeginEdit(index);
    }
}

void OrxMultiParameterController::EndParameterChange(std::uint64_t index)
{
    // Same conditions as in BeginParameterChange. A gesture begun there is ended here only if
    // suppression and the definition's automation flag have not changed in between.
    if (AreNotificationsSuppressed() || !reportToHost_)
    {
        return;
    }
    if (const ParameterDefinition* definition = first_->GetDefinition(index);
        definition != nullptr && definition->CanAutomate())
    {
        first_->EndEdit(index);
    }
}

void OrxMultiParameterController::SetParameter(std::uint64_t index, float value)
{
    if (index >= plain_.size())
    {
        return;
    }
    const Location at = Locate(index);
    const ParameterDefinition* definition = at.storage->GetDefinition(at.index);
    const float normalised = definition != nullptr ? definition->ToNormalised(value) : 0.0f;
    // Kept exactly as given, even when the normalised value stays the same, so a later read does
    // not return a value rounded by the conversion there and back.
    plain_[index] = value;
    if (normalised == normalised_[index])
    {
        return;
    }
    // Cached before the storage is written, so the controller does not take its own write for a
    // change by the host. The revision is left alone: if it was cached as 3 and the definition is
    // now at 4, the next read still refreshes and tells the listener.
    normalised_[index] = normalised;
    if (!AreNotificationsSuppressed() && reportToHost_)
    {
        at.storage->SetValueAutomated(at.index, normalised);
    }
    else
    {
        at.storage->SetValue(at.index, normalised);
    }
}

float OrxMultiParameterController::GetParameter(std::uint64_t index)
{
    if (index >= plain_.size())
    {
        return 0.0f;
    }
    if (HasChanged(index))
    {
        Refresh(index);
    }
    return plain_[index];
}

void OrxMultiParameterController::SyncParameters()
{
    // Returns before touching the caches, so pending changes are not used up while nobody listens
    // and can still be reported once a listener is set.
    if (GetListener() == nullptr)
    {
        return;
    }
    for (std::uint64_t i = 0; i < normalised_.size(); ++i)
    {
        if (HasChanged(i))
        {
            Refresh(i);
        }
    }
}
