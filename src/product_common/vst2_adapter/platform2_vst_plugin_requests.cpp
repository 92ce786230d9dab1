// The dispatcher requests of the VST2 adapter: parameters, program name, state chunk, MIDI input, pins, bypass,
// identity, capabilities and the vendor-specific requests.

#include "product_common/vst2_adapter/platform2_vst_plugin.h"

#include "product_common/kernel/pin_list.h"
#include "product_common/kernel/voltarium_plug_in_kernel.h"
#include "product_common/synth_controller/orx_synth_controller.h"
#include "product_common/vst2_adapter/nks/nks_records.h"
#include "product_common/vst2_adapter/gui_scale.h"
#include "product_common/vst2_adapter/own_shell_protocol.h"
#include "product_common/vst2_adapter/parameter_display.h"
#include "product_common/vst2_adapter/platform2_vst_plugin_editor.h"
#include "product_common/vst2_adapter/product_configuration.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

namespace protocol = orx::vst2_protocol;

constexpr std::size_t kMaxParameterNameChars = 64;
constexpr std::size_t kShortNameField = 16;
/** Room the stash keeps per input channel once a shell asks for bypass: 8192 bytes. */
constexpr std::size_t kStashFrames = 8192 / sizeof(float);

// Both texts must be non-null, since strcmp reads them directly. The match is exact, including
// case.
bool SameText(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

} // namespace

// ---- Suspend and resume --------------------------------------------------------------------------------------------

void Platform2VSTPlugIn::resume()
{
    // The guard lives until the method returns, so it spans the controller's rate change and the
    // latency report as well.
    const MultiParameterStorageVST::HostCall starting(storage_);
    AudioEffectX::resume();
    if (OrxSynthController* controller = GetSynthController())
    {
        controller->samplingRateChanged(getSampleRate());
    }
    // Reported last, after the controller has been told the rate; the order matters wherever the
    // rate affects the latency.
    setInitialDelay(static_cast<VstInt32>(kernel_->GetLatency()));
}

void Platform2VSTPlugIn::suspend()
{
    // Held across the controller's suspend, as in resume.
    const MultiParameterStorageVST::HostCall stopping(storage_);
    if (OrxSynthController* controller = GetSynthController())
    {
        controller->suspend();
    }
}

// ---- Program name --------------------------------------------------------------------------------------------------

void Platform2VSTPlugIn::setProgramName(char* name)
{
    // The name is kept in the adapter's own buffer only; neither the parameter storage nor the
    // controller is told.
    copyVstString(programName_.data(), name, kVstMaxProgNameLen);
}

void Platform2VSTPlugIn::getProgramName(char* name)
{
    copyVstString(name, programName_.data(), kVstMaxProgNameLen);
}

// ---- Parameters ----------------------------------------------------------------------------------------------------

void Platform2VSTPlugIn::setParameter(VstInt32 index, float value) noexcept
{
    // An index outside the parameter list is ignored without a sign to the host. The value is
    // passed on as it came, with no clamping here.
    if (index >= 0 && index < numParams)
    {
        storage_.SetValue(static_cast<std::uint64_t>(index), value);
    }
}

float Platform2VSTPlugIn::getParameter(VstInt32 index) noexcept
{
    // An index outside the list reads as 0, which the host cannot tell from a real value of 0.
    return index >= 0 && index < numParams ? storage_.GetValue(static_cast<std::uint64_t>(index)) : 0.0f;
}

void Platform2VSTPlugIn::getParameterLabel(VstInt32 index, char* label)
{
    const ParameterDefinition* definition =
        index >= 0 && index < numParams ? storage_.GetDefinition(static_cast<std::uint64_t>(index)) : nullptr;
    // The host's field holds kVstMaxParamStrLen bytes with the terminating zero.
    copyVstString(label, definition != nullptr ? definition->GetHostFace().unit.c_str() : nullptr,
                  kVstMaxParamStrLen - 1);
}

bool Platform2VSTPlugIn::getParameterProperties(VstInt32 index, VstParameterProperties* properties)
{
    const ParameterDefinition* definition =
        index >= 0 && index < numParams ? storage_.GetDefinition(static_cast<std::uint64_t>(index)) : nullptr;
    // Refuses before anything is written, so the host's record is left as it was for an unknown
    // index or an undescribed parameter.
    if (definition == nullptr || !definition->GetHostFace().described)
    {
        return false;
    }
    const HostFace& face = definition->GetHostFace();
    *properties = VstParameterProperties{};
    // Both labels carry the unit text, each cut to its own field with one byte left for the
    // terminating zero.
    copyVstString(properties->label, face.unit.c_str(), sizeof properties->label - 1);
    copyVstString(properties->shortLabel, face.unit.c_str(), sizeof properties->shortLabel - 1);
    if (face.isSwitch)
    {
        properties->flags |= kVstParameterIsSwitch;
    }
    // The flags tell the host that the integer fields are filled in; for a continuous parameter
    // those fields stay zero and the flags unset.
    if (face.scale.IsStepped())
    {
        properties->flags |= kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;
        properties->minInteger = static_cast<VstInt32>(face.scale.minimum);
        properties->maxInteger = static_cast<VstInt32>(face.scale.maximum);
        properties->stepInteger = 1;
        properties->largeStepInteger = 1;
    }
    if (!face.group.empty())
    {
        // Categories count from 1 in the order their groups first appear; hosts expect each group's parameters
        // one after the other, as the scripts list them.
        VstInt16 category = 0;
        VstInt16 members = 0;
        std::vector<std::string> seen;
        // Walks the whole list for each request. With the groups Osc, Osc, none, Filter, Filter,
        // Filter, a Filter parameter finds Filter second in seen, so its category is 2 with 3
        // members.
        for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(numParams); ++i)
        {
            const std::string& group = storage_.GetDefinition(i)->GetHostFace().group;
            if (group.empty())
            {
                // A parameter without a group takes no category number, so it does not shift the
                // numbers of the groups after it.
                continue;
            }
            if (std::find(seen.begin(), seen.end(), group) == seen.end())
            {
                seen.push_back(group);
            }
            if (group == face.group)
            {
                // The group was added to seen just above at the latest, so the search succeeds.
                // Later groups are appended behind it, so each member gives the same number.
                category = static_cast<VstInt16>(std::find(seen.begin(), seen.end(), group) - seen.begin() + 1);
                ++members;
            }
        }
        properties->flags |= kVstParameterSupportsDisplayCategory;
        properties->category = category;
        properties->numParametersInCategory = members;
        copyVstString(properties->categoryLabel, face.group.c_str(), sizeof properties->categoryLabel - 1);
    }
    return true;
}

bool Platform2VSTPlugIn::canParameterBeAutomated(VstInt32 index)
{
    const ParameterDefinition* definition =
        index >= 0 && index < numParams ? storage_.GetDefinition(static_cast<std::uint64_t>(index)) : nullptr;
    // An index outside the list answers false, the same as a parameter that cannot be automated.
    return definition != nullptr && definition->CanAutomate();
}

void Platform2VSTPlugIn::getParameterName(VstInt32 index, char* text)
{
    const ParameterDefinition* definition =
        index >= 0 && index < numParams ? storage_.GetDefinition(static_cast<std::uint64_t>(index)) : nullptr;
    copyVstString(text, definition != nullptr ? definition->GetName().c_str() : nullptr, kMaxParameterNameChars);
}

void Platform2VSTPlugIn::getParameterDisplay(VstInt32 index, char* text)
{
    if (index < 0 || index >= numParams)
    {
        *text = '\0';
        return;
    }
    const auto i = static_cast<std::uint64_t>(index);
    // Formats the value held in the storage at this moment, so the text follows the latest
    // setParameter rather than a value the host passes in.
    FormatParameterDisplay(storage_, i, storage_.GetValue(i), text, kVstMaxParamStrLen);
}

// ---- State chunk ---------------------------------------------------------------------------------------------------

VstInt32 Platform2VSTPlugIn::getChunk(void** data, bool)
{
    *data = nullptr;
    // The host's pointer is already null here, so every early return below leaves it null along
    // with a size of 0.
    OrxSynthController* controller = GetSynthController();
    if (controller == nullptr)
    {
        return 0;
    }
    // The first call has no buffer and only asks for the size; the second one writes. A size above
    // 2147483647 is refused because the answer to the host is a signed 32-bit count.
    const std::uint64_t size = controller->saveState(nullptr, 0);
    if (size == 0 || size > static_cast<std::uint64_t>(std::numeric_limits<VstInt32>::max()))
    {
        return 0;
    }
    // The bytes live in a member, so the pointer given to the host outlasts this call. It holds
    // until the next getChunk refills the buffer, and the host must not free it.
    chunk_.assign(size, 0);
    const std::uint64_t written = controller->saveState(chunk_.data(), size);
    // The second pass may write less than the first one announced, and the host is told the count
    // actually written. Zero, or more than the buffer holds, counts as failure.
    if (written == 0 || written > size)
    {
        return 0;
    }
    *data = chunk_.data();
    return static_cast<VstInt32>(written);
}

// The unnamed flag by which a host tells a single program from a bank is ignored: the data is
// handed to the controller as one state either way.
VstInt32 Platform2VSTPlugIn::setChunk(void* data, VstInt32 byteSize, bool)
{
    OrxSynthController* controller = GetSynthController();
    // A size of zero or less is refused before the cast to unsigned below, where a negative one
    // would turn into a huge length.
    if (controller == nullptr || data == nullptr || byteSize <= 0)
    {
        return 0;
    }
    // A state the scripts cannot read is refused: the host learns it, and the running patch stays. The host that
    // restores a state reads its values again itself.
    const MultiParameterStorageVST::HostCall restoring(storage_);
    // The success answer is the byte count itself, which is above zero after the check at the top,
    // so 0 can only mean refusal.
    return controller->restoreState(data, static_cast<std::uint64_t>(byteSize)) ? byteSize : 0;
}

// ---- MIDI input ----------------------------------------------------------------------------------------------------

VstInt32 Platform2VSTPlugIn::processEvents(VstEvents* events)
{
    // A null list is answered 1 just like a processed one.
    if (events == nullptr)
    {
        return 1;
    }
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        // Only short MIDI messages are taken; other event types, such as system exclusive, are
        // skipped without ending the loop.
        if (event == nullptr || event->type != kVstMidiType)
        {
            continue;
        }
        // Arrives on the audio thread: a full list drops the event rather than grow on the heap.
        if (midi_.GetCount() >= midi_.GetCapacity())
        {
            // Leaves the loop rather than skipping one event: nothing here makes room again, so
            // the rest of the host's list is dropped too.
            break;
        }
        const auto* message = reinterpret_cast<const VstMidiEvent*>(event);
        // A negative offset becomes frame 0. Cast directly, -5 would turn into 4294967291, far
        // beyond any buffer.
        const auto frame = static_cast<std::uint32_t>(message->deltaFrames > 0 ? message->deltaFrames : 0);
        // The host's bytes are plain char, which may be signed; the cast restores the range, so a
        // note-on status stored as -112 becomes 144.
        midi_.Insert(frame, static_cast<std::uint8_t>(message->midiData[0]),
                     static_cast<std::uint8_t>(message->midiData[1]), static_cast<std::uint8_t>(message->midiData[2]),
                     0, 0.0f);
    }
    return 1;
}

// ---- Pins ----------------------------------------------------------------------------------------------------------

bool Platform2VSTPlugIn::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return GetPinProperties(GetInputPins(), cEffect.numInputs, index, properties);
}

bool Platform2VSTPlugIn::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return GetPinProperties(GetOutputPins(), cEffect.numOutputs, index, properties);
}

// ---- Bypass, identity, capabilities ------------------------------------------------------------------------------

bool Platform2VSTPlugIn::setBypass(bool onOff)
{
    // The request is only recorded here. processReplacing reads the state at the start of a
    // buffer, and fades or replaces the output there when ownWrapper_ is set. The synth build
    // ignores the call, and the answer is false in both builds.
    if (gIsEffectBuild)
    {
        bypass_.Request(onOff);
    }
    return false;
}

bool Platform2VSTPlugIn::getEffectName(char* name)
{
    copyVstString(name, gProductName, kVstMaxEffectNameLen);
    return true;
}

bool Platform2VSTPlugIn::getVendorString(char* text)
{
    copyVstString(text, gVendorName, kVstMaxVendorStrLen);
    return true;
}

bool Platform2VSTPlugIn::getProductString(char* text)
{
    // The same text as in getEffectName, cut to the limit for product strings instead.
    copyVstString(text, gProductName, kVstMaxProductStrLen);
    return true;
}

VstInt32 Platform2VSTPlugIn::getVendorVersion()
{
    return gVendorVersion;
}

VstPlugCategory Platform2VSTPlugIn::getPlugCategory()
{
    // Derived from the flag in the effect structure, which the host can read itself, so the
    // category cannot disagree with it.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategEffect;
}

// Answers 1 for a known capability and 0 for anything else, which in VST2 means "don't know"
// rather than a firm no. Two of the questions also change the adapter: "bypass" prepares the
// stash, and the VST3 wrapper question sets the wrapper type. The text must not be null.
VstInt32 Platform2VSTPlugIn::canDo(char* text)
{
    static constexpr const char* kMidiCapabilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstEvent",
                                                        "receiveVstMidiEvents", "receiveVstTimeInfo"};
    for (const char* capability : kMidiCapabilities)
    {
        if (SameText(text, capability))
        {
            return 1;
        }
    }
    if (SameText(text, "bypass"))
    {
        // Matches the audio side: processReplacing calls ApplyBypass only under ownWrapper_, and
        // setBypass records requests only in the effect build.
        if (!ownWrapper_ || !gIsEffectBuild)
        {
            return 0;
        }
        // Asked on the main thread before processing starts: the audio thread then finds room for the dry input.
        const auto channels = static_cast<std::size_t>(GetTotalChannelCount(GetInputPins()));
        // The stash only grows, so asking again keeps the channels and the room they already have.
        if (stash_.size() < channels)
        {
            stash_.resize(channels);
        }
        for (std::vector<float>& channel : stash_)
        {
            // Reserves capacity, 8192 / 4 = 2048 frames, without changing the size. A channel not
            // yet filled therefore still has size 0, and ApplyBypass does not mistake it for dry
            // input.
            channel.reserve(kStashFrames);
        }
        return 1;
    }
    if (SameText(text, "orxIsRunningOnVST3Wrapper"))
    {
        // The question itself is the signal: a shell that asks it identifies itself as the VST3
        // wrapper.
        wrapperType_ = "VST3";
        return 1;
    }
    // The conditional spans both comparisons, so either text answers 1.
    return SameText(text, "NKSCallbacks") || SameText(text, "orxIOConfig") ? 1 : 0;
}

// ---- Vendor-specific requests ------------------------------------------------------------------------------------

VstIntPtr Platform2VSTPlugIn::AnswerIoDescriptorQuery(VstIntPtr value, void* ptr, float opt) const
{
    // vendorSpecific has already refused any other selector, so whatever is not the input selector
    // means the outputs here.
    const PinList& pins = opt == protocol::kInputPinsSelector ? GetInputPins() : GetOutputPins();
    // The low byte is the command, and the pin index starts at bit 16; bits 8 to 15 are ignored. A
    // value of 0x10002 is command 2 for pin 1. The shift works on the unsigned value, so a
    // negative one gives a huge index and therefore no pin.
    const auto command = static_cast<VstInt32>(value & 0xFF);
    const auto pinIndex = static_cast<std::uint64_t>(static_cast<std::uint64_t>(value) >> 16);
    const PinDescriptor* pin = pinIndex < pins.size() ? &pins[pinIndex] : nullptr;

    switch (command)
    {
    // Does not need a valid pin index. It writes 64 bits, whereas the channel count below writes
    // 32, so the caller's slot must fit the command.
    case protocol::kPinCount:
        *static_cast<std::int64_t*>(ptr) = static_cast<std::int64_t>(pins.size());
        return 1;
    // Hands out a pointer into the pin's own string, not a copy. The caller must not free it, and
    // it holds only while that string is unchanged.
    case protocol::kPinName:
        if (pin == nullptr)
        {
            return 0;
        }
        *static_cast<const char**>(ptr) = pin->name.c_str();
        return 1;
    case protocol::kPinChannelCount:
        if (pin == nullptr)
        {
            return 0;
        }
        *static_cast<std::int32_t*>(ptr) = pin->channels;
        return 1;
    // Bundles the channel count and the name; the name is borrowed in the same way as for the name
    // command.
    case protocol::kPinRecord:
        if (pin == nullptr)
        {
            return 0;
        }
        *static_cast<protocol::IoPinRecord*>(ptr) = protocol::IoPinRecord{pin->channels, 0, pin->name.c_str()};
        return 1;
    default:
        return 0;
    }
}

bool Platform2VSTPlugIn::AnswerParameterFace(VstIntPtr index, protocol::ParameterFaceRecord& record) const
{
    const ParameterDefinition* definition =
        index >= 0 && index < numParams ? storage_.GetDefinition(static_cast<std::uint64_t>(index)) : nullptr;
    // On an unknown index the caller's record is left untouched.
    if (definition == nullptr)
    {
        return false;
    }
    const HostFace& face = definition->GetHostFace();
    record = protocol::ParameterFaceRecord{};
    // Unlike getParameterProperties, an undescribed parameter still gets an answer; the missing
    // described flag is what tells the shell.
    record.flags = (face.isSwitch ? protocol::kFaceSwitch : 0) | (face.scale.reversed ? protocol::kFaceReversed : 0) |
                   (face.shown ? protocol::kFaceShown : 0) |
                   (definition->CanAutomate() ? protocol::kFaceAutomatable : 0) |
                   (face.described ? protocol::kFaceDescribed : 0);
    record.taper = static_cast<std::int32_t>(face.scale.taper);
    // Zero steps stand for a continuous parameter.
    record.steps = face.scale.IsStepped() ? face.scale.steps : 0;
    record.minimum = face.scale.minimum;
    record.maximum = face.scale.maximum;
    record.defaultValue = face.defaultValue;
    copyVstString(record.unit, face.unit.c_str(), sizeof record.unit - 1);
    return true;
}

bool Platform2VSTPlugIn::AnswerValueName(VstIntPtr index, float step, char* text) const
{
    const ParameterDefinition* definition =
        index >= 0 && index < numParams ? storage_.GetDefinition(static_cast<std::uint64_t>(index)) : nullptr;
    // The negated comparison also refuses NaN, which a plain step < 0 would let through. With 4
    // names, 3.0 picks the last one, 2.7 is cut to index 2 and 4.0 is refused. An empty list
    // refuses every step.
    if (definition == nullptr || !(step >= 0.0f) ||
        step >= static_cast<float>(definition->GetHostFace().valueNames.size()))
    {
        return false;
    }
    // The request carries no buffer size, so the caller must provide kParameterTextSize bytes.
    copyVstString(text, definition->GetHostFace().valueNames[static_cast<std::size_t>(step)].c_str(),
                  protocol::kParameterTextSize - 1);
    return true;
}

// Sorts the private requests by index; value, ptr and opt change their meaning with each one. An
// answer of 0 covers both a refused and an unknown request.
VstIntPtr Platform2VSTPlugIn::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (index)
    {
    case protocol::kIoDescriptorQuery:
        // The selector travels as a float and must match exactly. Checking it here, together with
        // the pointer, lets the helper write through ptr without further tests.
        if (ptr != nullptr && (opt == protocol::kInputPinsSelector || opt == protocol::kOutputPinsSelector))
        {
            return AnswerIoDescriptorQuery(value, ptr, opt);
        }
        return 0;
    case protocol::kShortProductNameRequest:
        if (ptr == nullptr)
        {
            return 0;
        }
    {
        // A 16-byte field: a name that fills it carries no terminating zero.
        const std::size_t length = std::strlen(gShortProductName);
        // "Voltarium KX4" has 13 characters, so 14 bytes are copied, with the zero. A name of 16
        // or more gives exactly its first 16 bytes.
        std::memcpy(ptr, gShortProductName, length < kShortNameField ? length + 1 : kShortNameField);
        return 1;
    }
    case protocol::kParameterFaceRequest:
        // The null test comes first and stops the evaluation, so the pointer is dereferenced only
        // when there is one.
        return ptr != nullptr && AnswerParameterFace(value, *static_cast<protocol::ParameterFaceRecord*>(ptr)) ? 1 : 0;
    case protocol::kParameterValueNameRequest:
        return ptr != nullptr && AnswerValueName(value, opt, static_cast<char*>(ptr)) ? 1 : 0;
    case protocol::kEditorHostSize:
    case protocol::kEditorMinimumSize:
    {
        // The cast gives null both when there is no editor and when it is of another type; either
        // way the request is answered 0.
        auto* editor = dynamic_cast<Platform2VSTPlugInEditor*>(getEditor());
        auto* size = static_cast<protocol::EditorSize*>(ptr);
        if (editor == nullptr || size == nullptr)
            return 0;
        if (index == protocol::kEditorHostSize)
            return editor->SetHostSize(size->width, size->height) ? 1 : 0;
        return editor->GetMinimumSize(size->width, size->height) ? 1 : 0;
    }
    case protocol::kHostScale:
        // The scale is set before the editor hears of it, so ScaleChanged runs with the new value
        // in place. A refused scale leaves the editor alone.
        if (!orx::vst2_adapter::SetHostGUIScale(opt))
            return 0;
        // No editor is no failure: the scale has been accepted by then, and the answer is still 1.
        if (auto* editor = dynamic_cast<Platform2VSTPlugInEditor*>(getEditor()))
            editor->ScaleChanged();
        return 1;
    default:
        // The long parameter name request is answered 0 too: the adapter has no long names.
        return orx::nks::AnswerHostQuery(index, ptr).value_or(0);
    }
}
