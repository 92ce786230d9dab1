/*
 * Sets up the engine, publishes its buses and parameters to the VST 3 host and carries requests
 * both ways between the two. The initialize call creates the engine, opens it, then reads what it
 * offers and builds buses, buffers and parameters in that order. Calls from the engine enter
 * through hostCallback, which finds the plug-in and passes them to answerHost; edits go on from
 * there through reportEdit, either straight to the host or into a queue. The engine_ pointer is
 * the shared switch: while it is null, requests answer 0 and edits are dropped.
 */
#include "shells/vst3/generic_vst3_plugin.h"

#include "shells/common/engine_library.h"
#include "shells/vst3/deliverable.h"
#include "shells/vst3/plugin_parameters.h"
#include "shells/vst3/plugin_view.h"
#include "shells/vst3/utf_text.h"

#include "product_common/vst2_adapter/own_shell_protocol.h"

#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace Steinberg::Vst
{
namespace
{

namespace protocol = orx::vst2_protocol;
using kx4::shells::EditRecord;

constexpr int32 kMidiChannels = 16;
constexpr int32 kControllersPerChannel = 130; // 128 control changes, channel pressure, pitch bend
constexpr std::size_t kMinimumBufferSamples = 4096;

// The plug-in whose engine is being made on this thread: the engine calls the host before the plug-in can store
// itself in the engine's resvd1.
thread_local GenericVst3Plugin* tPendingInstance = nullptr;

// The library object is built on the first call and shared by the plug-in instances of this
// library.
kx4::shells::EngineLibrary& TheEngineLibrary()
{
    // Ends with this library, so a host that unloads it keeps none of its memory; the engine itself stays loaded
    // for the life of the process (see EngineLibrary).
    static kx4::shells::EngineLibrary library(kx4::vst3::ThisDeliverable().engineFileName,
                                              kx4::shells::EngineLibrary::DefaultFolders());
    return library;
}

// Needs a live engine, as it calls the dispatcher directly. The cast is there because the VST2
// dispatcher takes a non-const pointer for text it only reads.
bool CanDo(AEffect* engine, const char* what)
{
    return engine->dispatcher(engine, effCanDo, 0, 0, const_cast<char*>(what), 0.0f) != 0;
}

} // namespace

// The cast picks one base, since the class reaches FUnknown along several paths. The new object
// starts with one reference, which passes to the caller.
FUnknown* GenericVst3Plugin::createInstance(void*)
{
    return static_cast<IAudioProcessor*>(new GenericVst3Plugin());
}

// VstEvents already declares two event pointers, so the block adds room for 10000 - 2 = 9998 more.
// It is allocated here once, which spares the audio thread an allocation.
GenericVst3Plugin::GenericVst3Plugin()
    : eventListMemory_(new std::byte[sizeof(VstEvents) + sizeof(VstEvent*) * (kMaxEvents - 2)]),
      eventRecords_(kMaxEvents)
{
    eventList_ = new (eventListMemory_.get()) VstEvents{};
    // The engine can ask for the time while it is still being created, so the structure starts
    // with usable values: 44.1 kHz, 120 beats per minute, 4/4.
    timeInfo_.sampleRate = 44100.0;
    timeInfo_.tempo = 120.0;
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
    timeInfo_.flags = kVstPpqPosValid | kVstTempoValid;
}

GenericVst3Plugin::~GenericVst3Plugin()
{
    // Covers a host that releases the plug-in without terminating it; otherwise the engine would
    // never get effClose.
    if (engine_ != nullptr)
        terminate();
}

VstIntPtr GenericVst3Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return engine_ != nullptr ? engine_->dispatcher(engine_, opcode, index, value, ptr, opt) : 0;
}

// ---- Initialisation and termination ------------------------------------------------------------------------

tresult PLUGIN_API GenericVst3Plugin::initialize(FUnknown* context)
{
    if (engine_ != nullptr)
        return kResultFalse; // initialised already
    // Read before the engine is made, because the engine may ask for the product name from inside
    // its creation.
    hostName_.clear();
    if (context != nullptr)
    {
        IHostApplication* host = nullptr;
        if (context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&host)) == kResultOk &&
            host != nullptr)
        {
            String128 name = {};
            if (host->getName(name) == kResultOk)
                hostName_ = kx4::vst3::Utf16ToUtf8(name, 128, 4 * 128);
            // A successful queryInterface adds a reference, which is given back here once the name
            // has been copied.
            host->release();
        }
    }
    const tresult base = UnifiedComponent::initialize(context);
    if (base != kResultOk)
        return base;
    // Whichever thread initialises counts as the user-interface thread from now on. Edits reported
    // there go straight to the host, and queued ones are delivered only there.
    userInterfaceThread_ = std::this_thread::get_id();

    // Set only around the creation call. Callbacks that arrive before resvd1 is filled find this
    // plug-in here; engine_ is still null then, so edits among them are dropped.
    tPendingInstance = this;
    AEffect* engine = TheEngineLibrary().createEngineEffect(&GenericVst3Plugin::hostCallback);
    tPendingInstance = nullptr;
    if (engine == nullptr)
    {
        const std::string reason = TheEngineLibrary().lastError();
        kx4::os::LogText("%s: no engine: %s\n", kx4::vst3::ThisDeliverable().className,
                               reason.empty() ? "the engine library made no instance" : reason.c_str());
        // Undoes the base class's initialisation. As engine_ was never set, a later initialize
        // call is not refused as a repeat.
        UnifiedComponent::terminate();
        return kInternalError;
    }
    // Must come before effOpen: the pending pointer is already cleared, so callbacks made while
    // opening can find the plug-in only through resvd1.
    engine->resvd1 = reinterpret_cast<VstIntPtr>(this);
    engine_ = engine;

    dispatch(effOpen);
    // Read after effOpen. Until this line the count is 0, so an edit of a single parameter
    // reported while opening is out of range and dropped.
    parameterCount_ = std::max<int32>(engine_->numParams, 0);
    // The answer is ignored; the question itself is all that reaches the engine.
    CanDo(engine_, "orxIsRunningOnVST3Wrapper");
    isSynth_ = (engine_->flags & effFlagsIsSynth) != 0;
    acceptsMidi_ = CanDo(engine_, "receiveVstMidiEvent");

    // The buses below are built from these descriptors, one bus for each, in the engine's order.
    readBusDescriptors();
    for (const BusDescriptor& descriptor : inputDescriptors_)
    {
        String128 name = {};
        kx4::vst3::Utf8ToUtf16(descriptor.name, name, 128);
        audioInputs_.push_back(owned(new AudioBus(name, kMain, BusInfo::kDefaultActive,
                                                  descriptor.channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo)));
    }
    for (const BusDescriptor& descriptor : outputDescriptors_)
    {
        String128 name = {};
        kx4::vst3::Utf8ToUtf16(descriptor.name, name, 128);
        audioOutputs_.push_back(owned(new AudioBus(name, kMain, BusInfo::kDefaultActive,
                                                   descriptor.channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo)));
    }
    // A negative block size is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned number. A block of 512 gives 4096 samples, one of 8192 gives 8192.
    sizeBuffers(std::max<std::size_t>(kMinimumBufferSamples, static_cast<std::size_t>(
                                                                 std::max<int32>(processSetup_.maxSamplesPerBlock, 0))));
    if (acceptsMidi_)
        eventInputs_.push_back(owned(new EventBus(STR16("MIDI In"), kMain, BusInfo::kDefaultActive, 1)));

    // Needs the open engine and the final parameterCount_, because the ids of the extra parameters
    // start where the engine's own end.
    addParameters();
    announcedLatency_ = static_cast<uint32>(std::max<VstInt32>(engine_->initialDelay, 0));
    return kResultOk;
}

void GenericVst3Plugin::readBusDescriptors()
{
    // Cleared first so that a second initialisation does not append to the earlier lists.
    inputDescriptors_.clear();
    outputDescriptors_.clear();
    // An engine that claims this ability is taken at its word: if it reports no pins for a
    // direction, that direction gets no bus, and the stereo defaults below are not used.
    if (CanDo(engine_, "orxIOConfig"))
    {
        const auto read = [this](float selector, std::vector<BusDescriptor>& descriptors) {
            std::int64_t count = 0;
            if (dispatch(effVendorSpecific, protocol::kIoDescriptorQuery, protocol::kPinCount, &count, selector) == 0)
                return;
            // The limit of 16 bounds the loop whatever count the engine reports.
            for (std::int64_t i = 0; i < count && i < 16; ++i)
            {
                protocol::IoPinRecord record{};
                // The pin index sits above the low 16 bits, which hold the request: pin 3 is sent
                // as 196608 combined with kPinRecord.
                const VstIntPtr value = static_cast<VstIntPtr>((i << 16) | protocol::kPinRecord);
                if (dispatch(effVendorSpecific, protocol::kIoDescriptorQuery, value, &record, selector) == 0)
                    break;
                // The name is copied into the descriptor, with an empty one for null. A channel
                // count other than 1 is taken as stereo. If a record fails, the pins read before
                // it are kept.
                descriptors.push_back({record.name != nullptr ? record.name : "", record.channels == 1 ? 1 : 2});
            }
        };
        read(protocol::kInputPinsSelector, inputDescriptors_);
        read(protocol::kOutputPinsSelector, outputDescriptors_);
        return;
    }
    // A synth gets no audio input by default, an effect gets one stereo input.
    if (!isSynth_)
        inputDescriptors_.push_back({"Input", 2});
    outputDescriptors_.push_back({"Output", 2});
}

// Lays out ids in one unbroken run: engine parameters, MIDI controllers, program change, then
// bypass if there is one. With 100 engine parameters, MIDI takes 100 to 2179, program change 2180
// and bypass 2181.
void GenericVst3Plugin::addParameters()
{
    for (int32 i = 0; i < parameterCount_; ++i)
    {
        char name[2048] = {};
        // The buffer size travels in the float argument. An engine that answers 0 to the long-name
        // request is asked again with the standard VST2 opcode.
        if (dispatch(effVendorSpecific, protocol::kLongParameterNameRequest, i, name, static_cast<float>(sizeof(name))) ==
            0)
            dispatch(effGetParamName, i, 0, name);
        // Guarantees an end to the text before it is converted, even if the engine filled the
        // whole buffer.
        name[sizeof(name) - 1] = '\0';
        ParameterInfo info = {};
        info.id = static_cast<ParamID>(i);
        kx4::vst3::Utf8ToUtf16(name, info.title, 128);
        info.flags = ParameterInfo::kCanAutomate;
        info.stepCount = 0;
        info.unitId = kRootUnitId;
        // The engine's value at this moment becomes the default.
        info.defaultNormalizedValue = engine_->getParameter(engine_, i);
        // The engine's description of the parameter: steps (a list when they have names), its unit, and the
        // places it links to nothing, which keep their ids but are neither listed nor automated.
        std::optional<ParameterFace> described;
        // Starts zeroed, so when the engine gives no description the flags tested after the block
        // are 0 too.
        protocol::ParameterFaceRecord record{};
        if (dispatch(effVendorSpecific, protocol::kParameterFaceRequest, i, &record) != 0)
        {
            ParameterFace& face = described.emplace();
            record.unit[sizeof record.unit - 1] = '\0';
            face.scale.minimum = record.minimum;
            face.scale.maximum = record.maximum;
            face.scale.taper = static_cast<kx4::parameters::Taper>(record.taper);
            face.scale.steps = record.steps;
            face.scale.reversed = (record.flags & protocol::kFaceReversed) != 0;
            // The names are all or nothing: if step 2 of 4 has none, those of steps 0 and 1 are
            // thrown away and the parameter is not marked as a list.
            for (int32 step = 0; step < record.steps; ++step)
            {
                char valueName[protocol::kParameterTextSize] = {};
                if (dispatch(effVendorSpecific, protocol::kParameterValueNameRequest, i, valueName,
                             static_cast<float>(step)) == 0)
                {
                    face.valueNames.clear();
                    break;
                }
                valueName[sizeof valueName - 1] = '\0';
                face.valueNames.emplace_back(valueName);
            }
            kx4::vst3::Utf8ToUtf16(record.unit, info.units, 128);
            // VST 3 counts the intervals between steps, not the steps: 4 steps give a stepCount of
            // 3, and 0 means continuous.
            info.stepCount = face.scale.IsStepped() ? face.scale.steps - 1 : 0;
            // Replaces the flags set above instead of adding to them, so a parameter the engine
            // does not call automatable loses kCanAutomate.
            info.flags = (record.flags & protocol::kFaceAutomatable) != 0 ? ParameterInfo::kCanAutomate : 0;
            if (!face.valueNames.empty())
                info.flags |= ParameterInfo::kIsList;
            if ((record.flags & protocol::kFaceShown) == 0)
                info.flags |= ParameterInfo::kIsHidden;
        }
        // Only the face is dropped here; steps, unit and flags already copied into info stay.
        if ((record.flags & protocol::kFaceDescribed) == 0)
            described.reset(); // its text stays the engine's own
        auto* parameter = new GenericParameter(engine_, info, std::move(described));
        // The qualified name runs the base class's version, whatever GenericParameter overrides,
        // so the value just read is stored without going through an override.
        parameter->Parameter::setNormalized(info.defaultNormalizedValue);
        parameters.addParameter(parameter);
    }

    // Hidden, neither read-only nor automatable: they only carry the controllers that IMidiMapping routes, and a
    // host lists a read-only parameter as an output of its own, two thousand of them here.
    midiBaseId_ = parameterCount_;
    // The id is base + 130 * channel + controller, the same formula getMidiControllerAssignment
    // uses, so the two must change together. With a base of 100, controller 1 on channel 2 has id
    // 361.
    for (int32 channel = 0; channel < kMidiChannels; ++channel)
        for (int32 controller = 0; controller < kControllersPerChannel; ++controller)
            parameters.addParameter(new MidiParameter(
                STR16("Internal MIDI"), static_cast<ParamID>(midiBaseId_ + kControllersPerChannel * channel + controller),
                nullptr, 0.0, 0, ParameterInfo::kIsHidden));

    programChangeId_ = parameterCount_ + kMidiChannels * kControllersPerChannel;
    UnitInfo root = {};
    root.id = kRootUnitId;
    root.parentUnitId = kNoParentUnitId;
    kx4::vst3::Utf8ToUtf16("Root", root.name, 128);
    // The program list carries the same number as the program change parameter added below.
    root.programListId = programChangeId_;
    units_.assign(1, root);
    parameters.addParameter(new ProgramChangeParameter(engine_, static_cast<ParamID>(programChangeId_)));

    // Reset because an earlier initialisation may have set it; getParamNormalized takes a negative
    // id to mean no bypass.
    bypassId_ = -1;
    if (CanDo(engine_, "bypass"))
    {
        bypassId_ = programChangeId_ + 1;
        // One step makes it a switch with two values, off by default.
        parameters.addParameter(STR16("Bypass"), nullptr, 1, 0.0,
                                ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, bypassId_);
    }
}

// The buffers only grow. All three are resized together, so the size of silentInput_ speaks for
// the others, and a request that already fits leaves their contents alone.
void GenericVst3Plugin::sizeBuffers(std::size_t samples)
{
    if (silentInput_.size() >= samples)
        return;
    monoPartner_.assign(samples, 0.0f);
    spareOutput_.assign(samples, 0.0f);
    silentInput_.assign(samples, 0.0f);
}

// Also runs safely without an engine, in which case only the queue, the units and the base class
// are dealt with.
tresult PLUGIN_API GenericVst3Plugin::terminate()
{
    if (engine_ != nullptr)
    {
        // Processing is switched off while engine_ is still set, since dispatch does nothing
        // without it.
        dispatch(effMainsChanged, 0, 0);
        AEffect* engine = engine_;
        // Cleared before effClose, so edits the engine reports while closing are dropped. The
        // close request therefore goes through the local pointer, as dispatch would now answer 0.
        engine_ = nullptr;
        engine->dispatcher(engine, effClose, 0, 0, nullptr, 0.0f);
        parameterCount_ = 0;
    }
    // Edits queued before the close still go out here, before the base class shuts down, provided
    // this is the user-interface thread.
    deliverQueuedEdits();
    units_.clear();
    return UnifiedComponent::terminate();
}

// ---- Controller --------------------------------------------------------------------------------------------

tresult PLUGIN_API GenericVst3Plugin::getParamStringByValue(ParamID id, ParamValue value, String128 string)
{
    Parameter* parameter = getParameterObject(id);
    if (parameter == nullptr)
        return kResultFalse;
    parameter->toString(value, string);
    return kResultOk;
}

tresult PLUGIN_API GenericVst3Plugin::getParamValueByString(ParamID id, TChar* string, ParamValue& value)
{
    Parameter* parameter = getParameterObject(id);
    if (parameter == nullptr)
        return kResultFalse;
    return parameter->fromString(string, value) ? kResultOk : kResultFalse;
}

ParamValue PLUGIN_API GenericVst3Plugin::getParamNormalized(ParamID id)
{
    // Earlier edits go first, so the host hears of a change before it reads the value. Calls like
    // this one double as delivery points for the queue.
    deliverQueuedEdits();
    const auto signedId = static_cast<int32>(id);
    // The value comes from the engine, not from the parameter object, so changes made inside the
    // engine show at once. Ids above the signed range turn negative and fail the test.
    if (engine_ != nullptr && signedId >= 0 && signedId < parameterCount_)
        return engine_->getParameter(engine_, signedId);
    if (bypassId_ >= 0 && signedId == bypassId_)
    {
        if (Parameter* bypass = getParameterObject(id))
            return bypass->getNormalized();
    }
    // MIDI controllers, the program change parameter and unknown ids read as 0.
    return 0.0;
}

tresult PLUGIN_API GenericVst3Plugin::setParamNormalized(ParamID id, ParamValue value)
{
    deliverQueuedEdits();
    Parameter* parameter = getParameterObject(id);
    if (parameter == nullptr)
        return kResultFalse;
    // The call is virtual, so each kind of parameter decides what a new value does.
    parameter->setNormalized(value);
    return kResultOk;
}

tresult PLUGIN_API GenericVst3Plugin::getMidiControllerAssignment(int32, int16 channel, CtrlNumber controller,
                                                                  ParamID& id)
{
    // The bus index is ignored. Controllers 128 and 129, channel pressure and pitch bend, are
    // accepted along with the 128 control changes.
    if (engine_ == nullptr || channel < 0 || channel >= kMidiChannels || controller < 0 ||
        controller >= kControllersPerChannel)
        return kResultFalse;
    id = static_cast<ParamID>(midiBaseId_ + kControllersPerChannel * channel + controller);
    return kResultOk;
}

IPlugView* PLUGIN_API GenericVst3Plugin::createView(FIDString name)
{
    if (engine_ == nullptr || name == nullptr || std::strcmp(name, ViewType::kEditor) != 0 ||
        (engine_->flags & effFlagsHasEditor) == 0)
        return nullptr;
    auto* view = new View(this);
    // A plain pointer without a reference of its own, used for resize requests from the engine;
    // the view must call viewDestroyed before it goes.
    lastView_ = view;
    return view; // the host owns the one reference
}

void GenericVst3Plugin::viewDestroyed(View* view)
{
    // If a newer view has been opened meanwhile, the end of the older one must not clear the
    // pointer to it.
    if (lastView_ == view)
        lastView_ = nullptr;
}

// ---- Edits reported by the engine -----------------------------------------------------------------------------

void GenericVst3Plugin::reportEdit(EditRecord::Kind kind, VstInt32 index)
{
    if (engine_ == nullptr)
        return;
    // This kind concerns the whole set and names no parameter, so its index is fixed at 0 and
    // skips the range check.
    if (kind == EditRecord::Kind::valuesChanged)
        index = 0;
    else if (index < 0 || index >= parameterCount_)
        return;
    // The value is read now, on the reporting thread, so a queued edit carries the value it had
    // when reported and not a later one.
    const EditRecord record{kind, index, engine_->getParameter(engine_, index)};
    if (std::this_thread::get_id() == userInterfaceThread_)
    {
        deliverQueuedEdits(); // keep the order: older edits first
        deliverEdit(record);
        return;
    }
    // Edits reported on the audio thread must not wait for the queue's lock.
    edits_.push(record, /*mayWait*/ std::this_thread::get_id() != audioThread_.load(std::memory_order_relaxed));
}

void GenericVst3Plugin::deliverQueuedEdits()
{
    // Does nothing on other threads, which lets controller methods and terminate call it without
    // checking first.
    if (std::this_thread::get_id() != userInterfaceThread_)
        return;
    edits_.drain([this](const EditRecord& record) { deliverEdit(record); });
}

void GenericVst3Plugin::deliverEdit(const EditRecord& record)
{
    switch (record.kind)
    {
    case EditRecord::Kind::begin:
        beginEdit(static_cast<ParamID>(record.index));
        break;
    case EditRecord::Kind::perform:
        performEdit(static_cast<ParamID>(record.index), record.value);
        break;
    case EditRecord::Kind::end:
        endEdit(static_cast<ParamID>(record.index));
        break;
    case EditRecord::Kind::valuesChanged:
        // There is no handler until the host has set one; the notice is then dropped.
        if (componentHandler != nullptr)
            componentHandler->restartComponent(kParamValuesChanged);
        break;
    }
}

// ---- Host callback -----------------------------------------------------------------------------------------

VstIntPtr GenericVst3Plugin::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt)
{
    // Answered before the lookup, as this needs no plug-in instance.
    if (opcode == audioMasterVersion)
        return kVstVersion;
    // The effect's own pointer wins. The pending instance serves only calls made during creation,
    // when resvd1 is still 0 or no effect is passed.
    GenericVst3Plugin* instance = effect != nullptr && effect->resvd1 != 0
                                      ? reinterpret_cast<GenericVst3Plugin*>(effect->resvd1)
                                      : tPendingInstance;
    if (instance == nullptr)
        return 0;
    return instance->answerHost(opcode, index, value, ptr, opt);
}

VstIntPtr GenericVst3Plugin::answerHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterAutomate:
        reportEdit(EditRecord::Kind::perform, index);
        return 0;
    case audioMasterGetTime:
        // The engine gets the address of the plug-in's own structure, not a copy, so the member
        // must stay in place as long as the engine may read it.
        return reinterpret_cast<VstIntPtr>(&timeInfo_);
    case audioMasterSizeWindow:
        // In this VST2 request the index is the width and the value the height. Without an open
        // view the answer is 0, meaning not resized.
        return lastView_ != nullptr ? lastView_->requestResize(index, static_cast<int>(value)) : 0;
    case audioMasterGetProductString:
        if (ptr == nullptr)
            return 0;
        {
            // Cut at a character boundary within the 64-byte field.
            const std::string& name = hostName_;
            std::size_t length = std::min<std::size_t>(name.size(), 63);
            // Steps back while the first byte left out continues a UTF-8 character. If a two-byte
            // character occupies bytes 62 and 63 of a longer name, the length drops from 63 to 62
            // and the whole character is left out. Names that fit skip the loop.
            while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
                --length;
            std::memcpy(ptr, name.data(), length);
            static_cast<char*>(ptr)[length] = '\0';
        }
        return 1;
    case audioMasterVendorSpecific:
        if (index == protocol::kShellProbe)
            return protocol::kShellAnswerCode;
        if (index == protocol::kWrapperTypeRequest && ptr != nullptr)
        {
            // Five bytes: the four letters and the closing zero.
            std::memcpy(ptr, "VST3", 5);
            return 1;
        }
        return 0;
    case audioMasterCanDo:
        // Resizing the window is the one ability claimed; other questions, and a null text, get 0.
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    case audioMasterUpdateDisplay:
        // The engine changed many values at once (a patch opened in its editor): the host reads them again.
        reportEdit(EditRecord::Kind::valuesChanged, 0);
        return 1;
    case audioMasterBeginEdit:
        reportEdit(EditRecord::Kind::begin, index);
        return 0;
    case audioMasterEndEdit:
        reportEdit(EditRecord::Kind::end, index);
        return 0;
    default:
        return 0;
    }
}

} // namespace Steinberg::Vst
