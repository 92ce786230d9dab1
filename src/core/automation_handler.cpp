/*
 * Keeps two tables in step: links by parameter index for host reads and writes, and indexes by
 * value address for gestures that start at a control. AddLink is the only writer of both and may
 * reallocate the first, so it must not overlap with the other calls. SetParameter and GetParameter
 * go from index to link to float, converting on the way. The Report functions go the other way,
 * from address to index, and then call the delegate.
 */
#include "core/automation_handler.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/shared_value.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

// A list with a single entry is ignored and the range applies instead. Requiring two also keeps
// the divisor size - 1 in ValueToNormalized above zero.
const VarInputDesc* ValueListOf(const VarInputDesc* range) noexcept
{
    return range != nullptr && range->valueList.size() >= 2 ? range : nullptr;
}

bool IsSquareLaw(const VarInputDesc* range) noexcept
{
    return range != nullptr && range->controlKind == kControlSquareLawKnob;
}

} // namespace

void AutomationHandler::AddLink(std::uint64_t index, float* value, const VarInputDesc* range)
{
    if (index >= kMaxLinks)
    {
        ORX_LOG("parameter index %llu out of range", static_cast<unsigned long long>(index));
        return;
    }
    // Growing fills the gap with empty links: linking index 5 in an empty table gives six entries,
    // of which 0 to 4 read as unlinked. The limit checked above bounds this allocation.
    if (_links.size() < index + 1)
    {
        _links.resize(index + 1);
    }
    AutomationLink& link = _links[index];
    if (link.value != nullptr)
    {
        // Only this parameter's own entry: a value linked twice stays findable through the other parameter.
        const auto entry = _indexByValue.find(link.value);
        if (entry != _indexByValue.end() && entry->second == index)
        {
            _indexByValue.erase(entry);
        }
    }
    link = {value, range};
    if (value == nullptr)
    {
        return;
    }
    // The old entry has to go first because emplace leaves an existing key untouched. The other
    // parameter keeps its own link and still writes the value. Repeating the same link for one
    // index reports nothing, since its entry was already erased above.
    const auto existing = _indexByValue.find(value);
    if (existing != _indexByValue.end())
    {
        kx4::os::LogText("AutomationHandler::AddLink: ERROR - Two automation parameters on the same pointer\n");
        _indexByValue.erase(existing);
    }
    _indexByValue.emplace(value, index);
}

void AutomationHandler::SetParameter(std::uint64_t index, float x) const noexcept
{
    const AutomationLink link = GetLink(index);
    if (link.value != nullptr)
    {
        StoreShared(*link.value, NormalizedToValue(x, link.range));
    }
}

float AutomationHandler::GetParameter(std::uint64_t index) const noexcept
{
    const AutomationLink link = GetLink(index);
    return link.value != nullptr ? ValueToNormalized(LoadShared(*link.value), link.range) : 0.0f;
}

std::uint64_t AutomationHandler::GetParameterIndex(const float* value) const noexcept
{
    if (value == nullptr)
    {
        return kNoParameter;
    }
    const auto entry = _indexByValue.find(value);
    if (entry == _indexByValue.end() || GetLink(entry->second).value != value)
    {
        return kNoParameter;
    }
    return entry->second;
}

AutomationHandler::AutomationLink AutomationHandler::GetLink(std::uint64_t index) const noexcept
{
    return index < _links.size() ? _links[index] : AutomationLink{};
}

void AutomationHandler::ReportBeginChange(const float* value) const
{
    const std::uint64_t index = GetParameterIndex(value);
    if (_delegate != nullptr && index != kNoParameter)
    {
        _delegate->BeginParameterChange(index);
    }
}

void AutomationHandler::ReportValueChanged(const float* value, float currentValue) const
{
    const std::uint64_t index = GetParameterIndex(value);
    if (_delegate != nullptr && index != kNoParameter)
    {
        // Indexing without a bounds check is fine here because GetParameterIndex returns only
        // indexes whose link it has just read back.
        _delegate->ParameterChanged(index, ValueToNormalized(currentValue, _links[index].range));
    }
}

void AutomationHandler::ReportEndChange(const float* value) const
{
    const std::uint64_t index = GetParameterIndex(value);
    if (_delegate != nullptr && index != kNoParameter)
    {
        _delegate->EndParameterChange(index);
    }
}

float AutomationHandler::NormalizedToValue(float x, const VarInputDesc* range) noexcept
{
    if (range == nullptr)
    {
        return x * 10.0f;
    }
    if (const VarInputDesc* list = ValueListOf(range))
    {
        // With four entries, x = 0.5 gives position 2 and the third entry, while x = 1 gives
        // position 4 and is caught by the first test. Testing the top end before the cast also
        // keeps huge positions from being converted to an integer.
        const std::size_t n = list->valueList.size();
        const float position = x * static_cast<float>(n);
        // Negative positions and a host value that is not a number select the first entry.
        std::size_t entry = 0;
        if (position >= static_cast<float>(n - 1))
        {
            entry = n - 1;
        }
        else if (position > 0.0f)
        {
            entry = static_cast<std::size_t>(std::floor(position));
        }
        return list->valueList[entry];
    }
    if (range->HasRange())
    {
        // On a square-law range of 0 to 10, x = 0.5 becomes 0.25 and yields 2.5. Here x is not
        // clamped, so a host value above 1 goes past the maximum.
        const float shape = IsSquareLaw(range) ? x * x : x;
        return range->minimum + (range->maximum - range->minimum) * shape;
    }
    return x * 10.0f;
}

float AutomationHandler::ValueToNormalized(float v, const VarInputDesc* range) noexcept
{
    if (const VarInputDesc* list = ValueListOf(range))
    {
        const std::vector<float>& values = list->valueList;
        const float last = static_cast<float>(values.size() - 1);
        // Counts the entries smaller than v, which needs no sorted list. For 0, 5, 10 a value of 3
        // gives 1 / 2 = 0.5, and 12 counts all three, which would give 1.5 without the test after
        // the loop. Of duplicate entries, the first match wins.
        std::size_t below = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            if (values[i] == v)
            {
                return static_cast<float>(i) / last;
            }
            below += values[i] < v ? 1 : 0;
        }
        return below == values.size() ? 1.0f : static_cast<float>(below) / last;
    }
    const bool ranged = range != nullptr && range->HasRange();
    const float a = ranged ? (v - range->minimum) / (range->maximum - range->minimum) : v / 10.0f;
    // Written as a negation because every comparison with a NaN is false; a plain a < 0 would let
    // it through.
    if (!(a >= 0.0f))
    {
        return 0.0f; // negative, or not a number
    }
    if (a > 1.0f)
    {
        return 1.0f;
    }
    // Only a ranged knob is square-law on the way in, so only it is on the way back.
    if (ranged && IsSquareLaw(range))
    {
        return a < std::numeric_limits<float>::min() ? 0.0f : std::sqrt(a);
    }
    return a;
}

} // namespace Voltarium
