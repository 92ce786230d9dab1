/*
 * Supplies what a plug-in reads during a process call and the objects it calls back into. A test
 * fills an EventList and a ParameterChanges, passes both by pointer in ProcessData and clears them
 * before the next block. ParameterChanges holds one ValueQueue per parameter id, and events and
 * points keep the order in which they were added, not that of their offsets. What the plug-in
 * reports to its ComponentHandler piles up in a list for the test to read afterwards.
 */
#pragma once

// The host side of a VST 3 block, as a plain host builds it: events, parameter changes, a component handler that
// records what it is told, and a host application with a name. Fixed capacities: nothing here allocates while a
// block is processed. These objects live on the test's stack, so they count no references.

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vst3_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;

/** Answers for `Interface` and for FUnknown, and counts no references: the host's objects live on its stack. */
template <typename Interface>
class Uncounted : public Interface
{
public:
    // One address serves both ids because Interface is the only base and itself derives from
    // FUnknown.
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // The constant count never reaches zero, so a plug-in's release cannot destroy the object; its
    // owner does.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class EventList final : public Uncounted<IEventList>
{
public:
    int32 PLUGIN_API getEventCount() override { return count_; }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= count_)
            return kInvalidArgument;
        e = events_[static_cast<std::size_t>(index)];
        return kResultOk;
    }
    // The 65th event is refused. noteOn and noteOff ignore that result, so a test must stay within
    // 64 events a block.
    tresult PLUGIN_API addEvent(Event& e) override
    {
        if (count_ >= static_cast<int32>(events_.size()))
            return kResultFalse;
        events_[static_cast<std::size_t>(count_++)] = e;
        return kResultOk;
    }

    // Channel, pitch and velocity are stored unchecked, which lets a test feed the plug-in values
    // outside the MIDI range.
    void noteOn(int32 offset, int16 channel, int16 pitch, float velocity, int32 length = 0)
    {
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.channel = channel;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        e.noteOn.length = length;
        addEvent(e);
    }
    void noteOff(int32 offset, int16 channel, int16 pitch)
    {
        Event e{};
        e.type = Event::kNoteOffEvent;
        e.sampleOffset = offset;
        e.noteOff.channel = channel;
        e.noteOff.pitch = pitch;
        e.noteOff.velocity = 1.0f;
        addEvent(e);
    }
    // Old events stay in the array but are out of reach until addEvent overwrites them.
    void clear() { count_ = 0; }

private:
    std::array<Event, 64> events_{};
    int32 count_ = 0;
};

// Holds up to eight points for one parameter. Its fields are public so that ParameterChanges can
// reset the queue and give it an id.
class ValueQueue final : public Uncounted<IParamValueQueue>
{
public:
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kInvalidArgument;
        offset = offsets[static_cast<std::size_t>(index)];
        value = values[static_cast<std::size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override
    {
        if (count >= static_cast<int32>(offsets.size()))
            return kResultFalse;
        // The caller gets the position of the new point, which is always the end of the queue.
        index = count;
        offsets[static_cast<std::size_t>(count)] = offset;
        values[static_cast<std::size_t>(count++)] = value;
        return kResultOk;
    }

    ParamID id = 0;
    int32 count = 0;
    std::array<int32, 8> offsets{};
    std::array<ParamValue, 8> values{};
};

class ParameterChanges final : public Uncounted<IParameterChanges>
{
public:
    int32 PLUGIN_API getParameterCount() override { return count_; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < count_ ? &queues_[static_cast<std::size_t>(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
    {
        // A parameter already changed in this block keeps its queue, so a second add for the same
        // id becomes a second point. The assignment inside the subscript also reports the queue's
        // index to the caller.
        for (int32 i = 0; i < count_; ++i)
            if (queues_[static_cast<std::size_t>(i)].id == id)
                return &queues_[static_cast<std::size_t>(index = i)];
        if (count_ >= static_cast<int32>(queues_.size()))
            return nullptr;
        ValueQueue& queue = queues_[static_cast<std::size_t>(index = count_++)];
        // clear resets only the count, so a reused queue still holds its points from an earlier
        // block and must be emptied here.
        queue = ValueQueue{};
        queue.id = id;
        return &queue;
    }

    void add(ParamID id, int32 offset, ParamValue value)
    {
        int32 index = 0;
        // A 17th parameter gets no queue and its change is dropped without notice, as is a ninth
        // point for the same parameter.
        if (IParamValueQueue* queue = addParameterData(id, index))
            queue->addPoint(offset, value, index);
    }
    void clear() { count_ = 0; }

private:
    std::array<ValueQueue, 16> queues_{};
    int32 count_ = 0;
};

/** Records every call with the thread it came on. */
class ComponentHandler final : public Uncounted<IComponentHandler>
{
public:
    // One shape for all four callbacks: restart keeps its flags in value and has id 0, while begin
    // and end have value 0.
    struct Call
    {
        std::string what;
        ParamID id;
        ParamValue value;
        std::thread::id thread;
    };

    tresult PLUGIN_API beginEdit(ParamID id) override { return record("begin", id, 0.0); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override { return record("perform", id, value); }
    tresult PLUGIN_API endEdit(ParamID id) override { return record("end", id, 0.0); }
    tresult PLUGIN_API restartComponent(int32 flags) override { return record("restart", 0, flags); }

    std::vector<Call> calls;

private:
    // The list has no lock, so calls must not overlap, and a test reads it only when no other
    // thread can be adding to it.
    tresult record(const char* what, ParamID id, ParamValue value)
    {
        calls.push_back({what, id, value, std::this_thread::get_id()});
        return kResultOk;
    }
};

class HostApplication final : public Uncounted<IHostApplication>
{
public:
    explicit HostApplication(std::u16string name) : name_(std::move(name)) {}

    tresult PLUGIN_API getName(String128 name) override
    {
        std::memset(name, 0, sizeof(String128));
        // Copies at most 127 units into the zeroed 128, so the name always ends in a zero, however
        // long it is.
        std::memcpy(name, name_.c_str(), std::min<std::size_t>(name_.size(), 127) * sizeof(char16));
        return kResultOk;
    }
    // This host makes no objects for a plug-in, such as messages, and clears the pointer so that
    // none is mistaken for one.
    tresult PLUGIN_API createInstance(TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }

private:
    std::u16string name_;
};

} // namespace vst3_test
