/*
 * Keeps a linked list of MIDI links per control that one thread can change while another walks it.
 * Add publishes a link by setting its valid flag last, and the remove methods only set a flag, so
 * the nodes stay in place under a running walk. Compact alone unlinks and deletes, and needs that
 * no walk is running.
 */
#include "product_common/synth_controller/midi_link_map.h"

#include <new>

MidiLinkMap::~MidiLinkMap()
{
    // Compact deletes only marked links, so all are marked first.
    RemoveAll();
    Compact();
}

bool MidiLinkMap::Add(int control, int channel, int parameter, const float* values, int count) noexcept
{
    if (control < 0 || control >= kControlCount || count < 1 || count > kValueCount)
        return false;
    std::atomic<MidiLink*>& head = heads_[control];
    MidiLink* link = head.load();
    while (link != nullptr && !(link->parameter == parameter && link->channel == channel))
        link = link->next.load();

    if (link != nullptr)
    {
        // Invalid first, so the audio thread skips it while the values change.
        link->valid.store(false);
        // Follows the invalidation, so a removed link cannot come back to life with its old
        // values.
        link->removed.store(false);
    }
    else
    {
        link = new (std::nothrow) MidiLink;
        if (link == nullptr)
            return false;
        link->control = control;
        link->channel = channel;
        link->parameter = parameter;
        // The new link points at the old front before it becomes the head, so a walk through it
        // still reaches the rest.
        link->next.store(head.load(), std::memory_order_relaxed);
        head.store(link, std::memory_order_release);
    }
    // Stretches by integer division: with count 2, controller values 0 to 63 take the first value
    // and 64 to 127 the second.
    for (int k = 0; k < kValueCount; ++k)
        link->values[k].store(values[k * count / kValueCount], std::memory_order_relaxed);
    link->valid.store(true, std::memory_order_release);
    return true;
}

void MidiLinkMap::Remove(int control, int channel, int parameter) noexcept
{
    if (control < 0 || control >= kControlCount)
        return;
    for (MidiLink* link = heads_[control].load(); link != nullptr; link = link->next.load())
    {
        if (link->parameter == parameter && link->channel == channel && !link->removed.load())
        {
            link->removed.store(true);
            return;
        }
    }
}

void MidiLinkMap::RemoveAll() noexcept
{
    for (auto& head : heads_)
        for (MidiLink* link = head.load(); link != nullptr; link = link->next.load())
            link->removed.store(true);
}

void MidiLinkMap::RemoveByParameter(int parameter) noexcept
{
    for (auto& head : heads_)
        for (MidiLink* link = head.load(); link != nullptr; link = link->next.load())
            if (link->parameter == parameter)
                link->removed.store(true);
}

void MidiLinkMap::Compact() noexcept
{
    for (auto& head : heads_)
    {
        // Points at whichever pointer leads to the current link, so the head and later links are
        // unlinked alike. After a deletion it stays put, because it already leads to the next
        // link.
        std::atomic<MidiLink*>* from = &head;
        while (MidiLink* link = from->load())
        {
            if (link->removed.load())
            {
                from->store(link->next.load());
                delete link;
            }
            else
                from = &link->next;
        }
    }
}
