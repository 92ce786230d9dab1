#pragma once

// Reading the host's atoms without trusting their sizes. An event, an object or a property is read only when it
// lies wholly within what holds it (the port's buffer, the sequence, the event, the object); the first one that
// runs past its container ends the reading of that container, as nothing after it can be found. All on the audio
// thread: no allocation, no exception.

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>

#include <cstddef>
#include <cstdint>

namespace kx4::lv2
{

/** The events of one sequence, in order, each within the sequence's body. */
class BoundedSequence
{
public:
    /** A sequence read from a port whose buffer holds `capacity` bytes (0: unknown, the sequence's own size is
        taken); a null sequence, or an atom too small for a sequence's body, has no events. */
    BoundedSequence(const LV2_Atom_Sequence* sequence, std::size_t capacity) noexcept
    {
        if (sequence == nullptr)
            return;
        std::size_t size = sequence->atom.size;
        if (capacity > 0)
        {
            const std::size_t room = capacity > sizeof(LV2_Atom) ? capacity - sizeof(LV2_Atom) : 0;
            size = size < room ? size : room;
        }
        if (size < sizeof(LV2_Atom_Sequence_Body))
            return;
        next_ = reinterpret_cast<const std::byte*>(&sequence->body) + sizeof(LV2_Atom_Sequence_Body);
        end_ = reinterpret_cast<const std::byte*>(&sequence->body) + size;
    }

    /** The next event whose header and body lie within the sequence; null at the end or at the first that does
        not. */
    const LV2_Atom_Event* Next() noexcept
    {
        if (next_ == nullptr)
            return nullptr;
        const auto left = static_cast<std::size_t>(end_ - next_);
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(next_);
        if (left < sizeof(LV2_Atom_Event) || event->body.size > left - sizeof(LV2_Atom_Event))
        {
            next_ = nullptr;
            return nullptr;
        }
        const std::size_t step = sizeof(LV2_Atom_Event) + lv2_atom_pad_size(event->body.size);
        next_ = step < left ? next_ + step : nullptr;
        return event;
    }

private:
    const std::byte* next_ = nullptr;
    const std::byte* end_ = nullptr;
};

/** Calls `visit(key, value)` for each property of an object (an atom already known to lie within its container)
    whose value lies within the object; stops at the first that does not. Objects nested in a value are the
    visitor's to read, through this function again. */
template <typename Visit>
void ForEachBoundedProperty(const LV2_Atom* object, Visit&& visit) noexcept
{
    if (object->size < sizeof(LV2_Atom_Object_Body))
        return;
    const auto* next = reinterpret_cast<const std::byte*>(object + 1) + sizeof(LV2_Atom_Object_Body);
    const auto* end = reinterpret_cast<const std::byte*>(object + 1) + object->size;
    while (next < end)
    {
        const auto left = static_cast<std::size_t>(end - next);
        const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(next);
        if (left < sizeof(LV2_Atom_Property_Body) || property->value.size > left - sizeof(LV2_Atom_Property_Body))
            return;
        visit(property->key, property->value);
        const std::size_t step = sizeof(LV2_Atom_Property_Body) + lv2_atom_pad_size(property->value.size);
        if (step >= left)
            return;
        next += step;
    }
}

} // namespace kx4::lv2
