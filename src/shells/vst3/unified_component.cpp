/*
 * Does the host-facing bookkeeping of a plug-in whose component and controller are one object. The
 * bus methods work on four lists that busList picks by media type and direction, while
 * setupProcessing and the unit methods serve processSetup_ and units_. No bus or unit is added
 * here, so the lists stay empty until a derived class fills them, and process and the state
 * methods answer kNotImplemented until it overrides them.
 */
#include "shells/vst3/unified_component.h"

#include <cstring>

namespace Steinberg::Vst
{

UnifiedComponent::UnifiedComponent()
    : audioInputs_(kAudio, kInput), audioOutputs_(kAudio, kOutput), eventInputs_(kEvent, kInput),
      eventOutputs_(kEvent, kOutput)
{
    processSetup_.processMode = kRealtime;
    processSetup_.symbolicSampleSize = kSample32;
    processSetup_.maxSamplesPerBlock = 1024;
    processSetup_.sampleRate = 44100.0;
}

tresult PLUGIN_API UnifiedComponent::initialize(FUnknown* context)
{
    return EditController::initialize(context);
}

tresult PLUGIN_API UnifiedComponent::terminate()
{
    // Parameters and busses are let go before the base class shuts down; the bus counts are 0 from
    // here on.
    parameters.removeAll();
    removeAllBusses();
    return EditController::terminate();
}

tresult PLUGIN_API UnifiedComponent::queryInterface(const TUID iid, void** object)
{
    // EditController's SDK base offers IConnectionPoint, so it is refused before the query can
    // fall through to it. Component and controller are the same object here, which leaves no
    // second one to connect.
    if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
    {
        *object = nullptr;
        return kNoInterface;
    }
    QUERY_INTERFACE(iid, object, IComponent::iid, IComponent)
    QUERY_INTERFACE(iid, object, IAudioProcessor::iid, IAudioProcessor)
    QUERY_INTERFACE(iid, object, IMidiMapping::iid, IMidiMapping)
    QUERY_INTERFACE(iid, object, IUnitInfo::iid, IUnitInfo)
    return EditController::queryInterface(iid, object);
}

// Picks the list behind a bus call, or null for a media type other than audio and event, which
// callers have to check. A direction other than kInput counts as output.
BusList* UnifiedComponent::busList(MediaType type, BusDirection dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs_ : &audioOutputs_;
    if (type == kEvent)
        return dir == kInput ? &eventInputs_ : &eventOutputs_;
    return nullptr;
}

void UnifiedComponent::removeAllBusses()
{
    audioInputs_.clear();
    audioOutputs_.clear();
    eventInputs_.clear();
    eventOutputs_.clear();
}

// ---- IComponent ------------------------------------------------------------------------------------------------

tresult PLUGIN_API UnifiedComponent::getControllerClassId(TUID)
{
    // Tells the host that there is no separate controller class; it gets the controller by
    // querying this object.
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::setIoMode(IoMode)
{
    return kNotImplemented;
}

int32 PLUGIN_API UnifiedComponent::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = busList(type, dir);
    return list != nullptr ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API UnifiedComponent::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    BusList* list = busList(type, dir);
    // Negative values are ruled out first, since the index is cast to an unsigned type below; with
    // two busses, 0 and 1 pass.
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    (*list)[static_cast<std::size_t>(index)]->getInfo(bus);
    // Media type and direction belong to the list rather than to the single bus, so they are
    // filled in from the arguments.
    bus.mediaType = type;
    bus.direction = dir;
    return kResultOk;
}

tresult PLUGIN_API UnifiedComponent::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = busList(type, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return kResultFalse;
    (*list)[static_cast<std::size_t>(index)]->setActive(state);
    return kResultOk;
}

tresult PLUGIN_API UnifiedComponent::setActive(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API UnifiedComponent::setState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::getState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::setComponentState(IBStream*)
{
    return kNotImplemented;
}

// ---- IAudioProcessor -------------------------------------------------------------------------------------------

tresult PLUGIN_API UnifiedComponent::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                        SpeakerArrangement* outputs, int32 numOuts)
{
    // Everything is checked before the first bus changes, so a refused call leaves the
    // arrangements as they were. With two input busses, numIns of 1 sets bus 0 and leaves bus 1
    // alone, while 3 is refused; a null array is accepted with a count of 0.
    if (numIns < 0 || numOuts < 0 || numIns > static_cast<int32>(audioInputs_.size()) ||
        numOuts > static_cast<int32>(audioOutputs_.size()) || (numIns > 0 && inputs == nullptr) ||
        (numOuts > 0 && outputs == nullptr))
        return kResultFalse;
    // static_cast does no check at run time, so the audio lists must hold AudioBus objects and
    // nothing else; getBusArrangement relies on the same rule.
    for (int32 i = 0; i < numIns; ++i)
        static_cast<AudioBus*>(audioInputs_[static_cast<std::size_t>(i)].get())->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<AudioBus*>(audioOutputs_[static_cast<std::size_t>(i)].get())->setArrangement(outputs[i]);
    return kResultOk;
}

tresult PLUGIN_API UnifiedComponent::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    BusList* list = busList(kAudio, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    arr = static_cast<AudioBus*>((*list)[static_cast<std::size_t>(index)].get())->getArrangement();
    return kResultOk;
}

tresult PLUGIN_API UnifiedComponent::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API UnifiedComponent::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API UnifiedComponent::setupProcessing(ProcessSetup& setup)
{
    // Asked through the virtual method, so a derived class that accepts more sample sizes widens
    // this check too. On refusal the former set-up stays.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup_ = setup;
    return kResultOk;
}

tresult PLUGIN_API UnifiedComponent::setProcessing(TBool)
{
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::process(ProcessData&)
{
    return kNotImplemented;
}

uint32 PLUGIN_API UnifiedComponent::getTailSamples()
{
    return 0;
}

// ---- IUnitInfo -------------------------------------------------------------------------------------------------

int32 PLUGIN_API UnifiedComponent::getUnitCount()
{
    return static_cast<int32>(units_.size());
}

tresult PLUGIN_API UnifiedComponent::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= static_cast<int32>(units_.size()))
    {
        // Zeroed so that the host reads no leftover bytes after a failed call.
        std::memset(&info, 0, sizeof(info));
        return kResultFalse;
    }
    info = units_[static_cast<std::size_t>(unitIndex)];
    return kResultOk;
}

int32 PLUGIN_API UnifiedComponent::getProgramListCount()
{
    // With no program lists to ask about, the list methods below answer kNotImplemented and leave
    // their outputs unset.
    return 0;
}

tresult PLUGIN_API UnifiedComponent::getProgramListInfo(int32, ProgramListInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::getProgramName(ProgramListID, int32, String128)
{
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::getProgramInfo(ProgramListID, int32, CString, String128)
{
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::hasProgramPitchNames(ProgramListID, int32)
{
    return kNotImplemented;
}

tresult PLUGIN_API UnifiedComponent::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kNotImplemented;
}

UnitID PLUGIN_API UnifiedComponent::getSelectedUnit()
{
    // The id last passed to selectUnit, or 0, the root unit's id, before the first call.
    return selectedUnit_;
}

tresult PLUGIN_API UnifiedComponent::selectUnit(UnitID unitId)
{
    selectedUnit_ = unitId;
    return kResultOk;
}

tresult PLUGIN_API UnifiedComponent::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                                  UnitID& unitId)
{
    // Channel 0 of the first event input belongs to the root unit; for other busses and channels
    // the answer is kResultFalse and unitId is not written.
    if (type == kEvent && dir == kInput && busIndex == 0 && channel == 0)
    {
        unitId = 0;
        return kResultOk;
    }
    return kResultFalse;
}

tresult PLUGIN_API UnifiedComponent::setUnitProgramData(int32, int32, IBStream*)
{
    return kNotImplemented;
}

} // namespace Steinberg::Vst
