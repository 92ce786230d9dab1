/*
 * Gives one run of parameter indexes over one or two storages and converts between their
 * normalised values and the plain values callers use. A cache holds the last pair seen per
 * parameter, with the definition's revision beside it. Storages can be written behind the
 * controller's back, so HasChanged compares cache and storage, and Refresh brings the cache up to
 * date and tells the listener. GetParameter does this for one index on demand, SyncParameters for
 * the whole range.
 */
#include "parameters/orx_multi_parameter_controller.h"

#include <cmath>

namespace
{

/** Two NaNs written by a host count as the same value, so they are not reported again and again. */
bool Differs(float a, float b) noexcept
{
    // NaN compares unequal even to itself, hence the second half.
    return a != b && !(std::isnan(a) && std::isnan(b));
}

} // namespace

OrxMultiParameterController::OrxMultiParameterController(MultiParameterStorage& storage, bool reportToHost)
    : OrxMultiParameterController(storage, nullptr, reportToHost)
{}

// The count is taken here and sizes both arrays, so the storages need their full size before a
// controller is built on them.
OrxMultiParameterController::OrxMultiParameterController(MultiParameterStorage& first, MultiParameterStorage* second,
                                                         bool reportToHost)
    : first_(&first), second_(second),
      count_(first.GetNumParameters() + (second != nullptr ? second->GetNumParameters() : 0)),
      cached_(std::make_unique<std::atomic<Cached>[]>(static_cast<std::size_t>(count_))),
      revisions_(std::make_unique<std::atomic<std::uint64_t>[]>(static_cast<std::size_t>(count_))),
      reportToHost_(reportToHost)
{
    // Starting from the storages' present state means that existing values are not reported as
    // changes later.
    for (std::uint64_t i = 0; i < count_; ++i)
    {
        const Location at = Locate(i);
        const float normalised = at.storage->GetValue(at.index);
        const ParameterDefinition* definition = at.storage->GetDefinition(at.index);
        cached_[i].store({normalised, definition != nullptr ? definition->ToPlain(normalised) : 0.0f},
                         std::memory_order_relaxed);
        revisions_[i].store(RevisionOf(at), std::memory_order_relaxed);
    }
}

// The copy works on the same storages but has its own cache. The cache is copied as it stands, not
// read again, so a change the source has not noticed yet is still noticed by the copy.
OrxMultiParameterController::OrxMultiParameterController(const OrxMultiParameterController& other)
    : OrxParameterControllerInterface(), first_(other.first_), second_(other.second_), count_(other.count_),
      cached_(std::make_unique<std::atomic<Cached>[]>(static_cast<std::size_t>(count_))),
      revisions_(std::make_unique<std::atomic<std::uint64_t>[]>(static_cast<std::size_t>(count_))),
      reportToHost_(other.reportToHost_)
{
    for (std::uint64_t i = 0; i < count_; ++i)
    {
        cached_[i].store(other.cached_[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
        revisions_[i].store(other.revisions_[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
}

OrxMultiParameterController::~OrxMultiParameterController()
{
    if (ownsListener_)
    {
        delete GetListener(); // unlinks itself
    }
}

// The second storage's indexes follow the first's: with 10 parameters in the first, index 12 is
// number 2 of the second. Without a second storage, an index past the end stays with the first,
// which answers with 0 and a null definition.
OrxMultiParameterController::Location OrxMultiParameterController::Locate(std::uint64_t index) const noexcept
{
    const std::uint64_t firstCount = first_->GetNumParameters();
    if (index < firstCount || second_ == nullptr)
    {
        return {first_, index};
    }
    return {second_, index - firstCount};
}

std::uint64_t OrxMultiParameterController::RevisionOf(const Location& at) noexcept
{
    const ParameterDefinition* definition = at.storage->GetDefinition(at.index);
    return definition != nullptr ? definition->GetRevision() : 0;
}

// The revision counts as well as the value: a new range changes the plain value even where the
// normalised one stays the same.
bool OrxMultiParameterController::HasChanged(std::uint64_t index) const noexcept
{
    const Location at = Locate(index);
    return RevisionOf(at) != revisions_[index].load(std::memory_order_relaxed) ||
           Differs(at.storage->GetValue(at.index), cached_[index].load(std::memory_order_relaxed).normalised);
}

float OrxMultiParameterController::Refresh(std::uint64_t index)
{
    const Location at = Locate(index);
    const float normalised = at.storage->GetValue(at.index);
    const ParameterDefinition* definition = at.storage->GetDefinition(at.index);
    const float plain = definition != nullptr ? definition->ToPlain(normalised) : 0.0f;
    cached_[index].store({normalised, plain}, std::memory_order_relaxed);
    // Stored before the listener runs, so a listener that reads this parameter back finds the
    // cache current and does not set off another refresh.
    revisions_[index].store(RevisionOf(at), std::memory_order_relaxed);
    if (OrxParameterListener* listener = GetListener(); listener != nullptr)
    {
        listener->ParameterChanged(index, plain);
    }
    return plain;
}

void OrxMultiParameterController::BeginParameterChange(std::uint64_t index)
{
    if (AreNotificationsSuppressed() || !reportToHost_)
    {
        return;
    }
    // The index goes to the first storage without Locate. One that belongs to the second finds no
    // definition here, so its gestures are dropped.
    if (const ParameterDefinition* definition = first_->GetDefinition(index);
        definition != nullptr && definition->CanAutomate())
    {
        first_->BeginEdit(index);
    }
}

void OrxMultiParameterController::EndParameterChange(std::uint64_t index)
{
    if (AreNotificationsSuppressed() || !reportToHost_)
    {
        return;
    }
    // The same conditions as in BeginParameterChange; keep them alike, so that a gesture the host
    // saw begin is also ended.
    if (const ParameterDefinition* definition = first_->GetDefinition(index);
        definition != nullptr && definition->CanAutomate())
    {
        first_->EndEdit(index);
    }
}

// The listener is not called from here. Once the storage holds the value it agrees with the cache,
// so SyncParameters does not report the caller's own change back either.
void OrxMultiParameterController::SetParameter(std::uint64_t index, float value)
{
    if (index >= count_)
    {
        return;
    }
    const Location at = Locate(index);
    const ParameterDefinition* definition = at.storage->GetDefinition(at.index);
    const float normalised = definition != nullptr ? definition->ToNormalised(value) : 0.0f;
    // The plain value is kept either way; only a new normalised value goes on to the storage. The host writes the
    // storage directly, so the cache may be stale: a value equal to the cached one still goes on when the storage
    // holds something else. Otherwise a patch loaded after a host write would report its values into a storage
    // that keeps the host's.
    const Cached previous = cached_[index].exchange({normalised, value}, std::memory_order_relaxed);
    // For example, with 0.5 cached and 0.8 written by the host, setting 0.5 matches the cache but
    // not the storage, and so goes on.
    if (normalised == previous.normalised && !Differs(at.storage->GetValue(at.index), normalised))
    {
        return;
    }
    if (!AreNotificationsSuppressed() && reportToHost_)
    {
        at.storage->SetValueAutomated(at.index, normalised);
    }
    else
    {
        // Suppression silences the host only; the value is stored all the same.
        at.storage->SetValue(at.index, normalised);
    }
}

// A read can call the listener, through Refresh, when the storage has moved on since the last
// look.
float OrxMultiParameterController::GetParameter(std::uint64_t index)
{
    if (index >= count_)
    {
        return 0.0f;
    }
    if (HasChanged(index))
    {
        return Refresh(index);
    }
    return cached_[index].load(std::memory_order_relaxed).plain;
}

void OrxMultiParameterController::SyncParameters()
{
    // Leaving early keeps the cache stale on purpose of the comparison: a listener set later still
    // hears of these differences, unless GetParameter has refreshed them first.
    if (GetListener() == nullptr)
    {
        return;
    }
    for (std::uint64_t i = 0; i < count_; ++i)
    {
        if (HasChanged(i))
        {
            Refresh(i);
        }
    }
}

void OrxMultiParameterController::AnnounceValuesChanged()
{
    if (!AreNotificationsSuppressed() && reportToHost_)
    {
        // Goes to the first storage alone, as the gestures do.
        first_->ValuesChanged();
    }
}
