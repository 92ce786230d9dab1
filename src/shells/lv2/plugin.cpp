// Making, activating and freeing an instance, and the engine's requests to its host.

#include "shells/lv2/plugin.h"

#include "shells/common/engine_library.h"
#include "shells/lv2/editor.h"
#include "shells/lv2/features.h"
#include "shells/lv2/identity.h"

#include "product_common/vst2_adapter/own_shell_protocol.h"

#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kx4::lv2
{
namespace
{

namespace protocol = orx::vst2_protocol;
using shells::EditRecord;

// The instance whose engine is being made on this thread: the engine calls its host before the plug-in can store
// itself in the engine's resvd1.
thread_local Plugin* tPendingInstance = nullptr;

shells::EngineLibrary& TheEngineLibrary()
{
    // Ends with this library; the engine itself stays loaded for the life of the process (see EngineLibrary).
    static shells::EngineLibrary library(ThisIdentity().engineFileName, shells::EngineLibrary::DefaultFolders());
    return library;
}

/** The block length the host's options announce (the nominal one, else the maximum); none without either. */
std::optional<std::uint32_t> AnnouncedBlockLength(const LV2_Options_Option* options, const Urids& urids)
{
    std::optional<std::uint32_t> nominal;
    std::optional<std::uint32_t> maximum;
    for (const LV2_Options_Option* option = options; option != nullptr && option->key != 0; ++option)
    {
        if (option->type != urids.atomInt || option->size != sizeof(std::int32_t) || option->value == nullptr)
            continue;
        const std::int32_t value = *static_cast<const std::int32_t*>(option->value);
        if (value <= 0)
            continue;
        if (option->key == urids.nominalBlockLength)
            nominal = static_cast<std::uint32_t>(value);
        else if (option->key == urids.maxBlockLength)
            maximum = static_cast<std::uint32_t>(value);
    }
    return nominal.has_value() ? nominal : maximum;
}

/** The bytes of an atom port's buffer as the host's options announce them (bufsz:sequenceSize); 0 without. */
std::size_t AnnouncedSequenceSize(const LV2_Options_Option* options, const Urids& urids)
{
    for (const LV2_Options_Option* option = options; option != nullptr && option->key != 0; ++option)
        if (option->key == urids.sequenceSize && option->type == urids.atomInt &&
            option->size == sizeof(std::int32_t) && option->value != nullptr)
            return static_cast<std::size_t>(std::max(*static_cast<const std::int32_t*>(option->value), 0));
    return 0;
}

bool CanDo(AEffect* engine, const char* what)
{
    return engine->dispatcher(engine, effCanDo, 0, 0, const_cast<char*>(what), 0.0f) != 0;
}

} // namespace

Plugin* Plugin::Create(double sampleRate, const LV2_Feature* const* features)
{
    // Without urid:map (an offline file processor offers none) the plug-in plays audio and controls alone: it can
    // read no events and keeps no state, which needs the map.
    const auto* map = static_cast<const LV2_URID_Map*>(FeatureData(features, LV2_URID__map));
    const auto* log = static_cast<const LV2_Log_Log*>(FeatureData(features, LV2_LOG__log));
    auto plugin = std::unique_ptr<Plugin>(new (std::nothrow) Plugin(sampleRate, map, log));
    if (plugin == nullptr || !plugin->MakeEngine())
        return nullptr;
    const auto* options = static_cast<const LV2_Options_Option*>(FeatureData(features, LV2_OPTIONS__options));
    const std::uint32_t block =
        std::min(AnnouncedBlockLength(options, plugin->urids_).value_or(kMaxSliceFrames), kMaxSliceFrames);
    plugin->Dispatch(effSetBlockSize, 0, static_cast<VstIntPtr>(block));
    plugin->sequenceCapacity_ = AnnouncedSequenceSize(options, plugin->urids_);
    return plugin.release();
}

Plugin::Plugin(double sampleRate, const LV2_URID_Map* map, const LV2_Log_Log* log)
    : sampleRate_(sampleRate), urids_(map != nullptr ? Urids::Map(*map) : Urids{}), transport_(sampleRate),
      eventListMemory_(new std::byte[sizeof(VstEvents) + sizeof(VstEvent*) * kMaxEvents]),
      eventRecords_(kMaxEvents)
{
    lv2_log_logger_init(&logger_, const_cast<LV2_URID_Map*>(map), const_cast<LV2_Log_Log*>(log));
    eventList_ = new (eventListMemory_.get()) VstEvents{};
}

bool Plugin::MakeEngine()
{
    tPendingInstance = this;
    AEffect* engine = TheEngineLibrary().createEngineEffect(&Plugin::HostCallback);
    tPendingInstance = nullptr;
    if (engine == nullptr)
    {
        const std::string reason = TheEngineLibrary().lastError();
        lv2_log_error(&logger_, "%s: no engine: %s\n", ThisIdentity().name,
                      reason.empty() ? "the engine library made no instance" : reason.c_str());
        return false;
    }
    engine->resvd1 = reinterpret_cast<VstIntPtr>(this);
    engine_ = engine;
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate_));

    PortCounts counts;
    counts.audioInputs = static_cast<std::uint32_t>(std::max<VstInt32>(engine_->numInputs, 0));
    counts.audioOutputs = static_cast<std::uint32_t>(std::max<VstInt32>(engine_->numOutputs, 0));
    counts.parameters = static_cast<std::uint32_t>(std::max<VstInt32>(engine_->numParams, 0));
    // Asked before processing starts: the engine then reserves room for the dry input.
    counts.bypass = CanDo(engine_, "bypass");
    layout_ = PortLayout(counts);

    audioInputs_.assign(counts.audioInputs, nullptr);
    audioOutputs_.assign(counts.audioOutputs, nullptr);
    parameters_.assign(counts.parameters, nullptr);
    scales_.assign(counts.parameters, parameters::HostParameterScale{});
    settled_.resize(counts.parameters);
    portInUnits_ = std::make_unique<std::atomic<bool>[]>(counts.parameters);
    for (std::uint32_t i = 0; i < counts.parameters; ++i)
        portInUnits_[i].store(true, std::memory_order_relaxed);
    applied_.resize(counts.parameters);
    for (std::uint32_t i = 0; i < counts.parameters; ++i)
    {
        protocol::ParameterFaceRecord face{};
        if (Dispatch(effVendorSpecific, protocol::kParameterFaceRequest, static_cast<VstInt32>(i), &face) != 0)
        {
            parameters::HostParameterScale& scale = scales_[i];
            scale.minimum = face.minimum;
            scale.maximum = face.maximum;
            scale.taper = static_cast<parameters::Taper>(face.taper);
            scale.steps = face.steps;
            scale.reversed = (face.flags & protocol::kFaceReversed) != 0;
        }
        settled_[i] = engine_->getParameter(engine_, static_cast<VstInt32>(i));
        applied_[i] = PortValueOf(i);
    }
    inputCopies_.assign(counts.audioInputs, std::vector<float>(kMaxSliceFrames, 0.0f));
    silence_.assign(kMaxSliceFrames, 0.0f);
    spare_.assign(kMaxSliceFrames, 0.0f);
    sliceInputs_.assign(std::max<std::size_t>(counts.audioInputs, 1), nullptr);
    sliceOutputs_.assign(std::max<std::size_t>(counts.audioOutputs, 1), nullptr);
    return true;
}

Plugin::~Plugin()
{
    if (engine_ == nullptr)
        return;
    Dispatch(effMainsChanged, 0, 0);
    AEffect* engine = engine_;
    engine_ = nullptr;
    engine->dispatcher(engine, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr Plugin::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return engine_ != nullptr ? engine_->dispatcher(engine_, opcode, index, value, ptr, opt) : 0;
}

void Plugin::Activate()
{
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate_));
    Dispatch(effMainsChanged, 0, 1);
}

void Plugin::Deactivate()
{
    Dispatch(effMainsChanged, 0, 0);
}

// ---- The engine's requests ------------------------------------------------------------------------------------

VstIntPtr Plugin::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    Plugin* instance =
        effect != nullptr && effect->resvd1 != 0 ? reinterpret_cast<Plugin*>(effect->resvd1) : tPendingInstance;
    if (instance == nullptr)
        return 0;
    return instance->AnswerEngine(opcode, index, value, ptr, opt);
}

VstIntPtr Plugin::AnswerEngine(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterAutomate:
        ReportEdit(EditRecord::Kind::perform, index);
        return 0;
    case audioMasterBeginEdit:
        ReportEdit(EditRecord::Kind::begin, index);
        return 0;
    case audioMasterEndEdit:
        ReportEdit(EditRecord::Kind::end, index);
        return 0;
    case audioMasterUpdateDisplay:
        // The engine changed many values at once (a patch opened in its editor): the editor hands the host them all.
        ReportEdit(EditRecord::Kind::valuesChanged, 0);
        return 1;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(&transport_.TimeInfo());
    case audioMasterSizeWindow:
        if (Editor* editor = editor_.load(std::memory_order_acquire))
            return editor->RequestResize(index, static_cast<int>(value)) ? 1 : 0;
        return 0;
    case audioMasterCanDo:
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    case audioMasterVendorSpecific:
        if (index == protocol::kShellProbe)
            return protocol::kShellAnswerCode;
        if (index == protocol::kWrapperTypeRequest && ptr != nullptr)
        {
            std::memcpy(ptr, "LV2", 4);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

float Plugin::PortValueOf(std::uint32_t index) const noexcept
{
    if (engine_ == nullptr || index >= scales_.size())
        return 0.0f;
    return static_cast<float>(scales_[index].ToUnits(engine_->getParameter(engine_, static_cast<VstInt32>(index))));
}

void Plugin::SetFromPort(std::uint32_t index, float value) noexcept
{
    if (engine_ == nullptr || index >= scales_.size())
        return;
    // A port value that differs from the engine's only by the rounding of the units (a default of 120 BPM for an
    // engine at 120.00003) is the same value: handing it on would move the patch by that rounding.
    auto normalised = static_cast<float>(scales_[index].ToNormalised(value));
    if (std::fabs(normalised - settled_[index]) <= kSameNormalised)
        normalised = settled_[index];
    SetNormalised(index, normalised);
}

void Plugin::SetNormalised(std::uint32_t index, float normalised) noexcept
{
    if (std::fabs(normalised - engine_->getParameter(engine_, static_cast<VstInt32>(index))) > kSameNormalised)
        engine_->setParameter(engine_, static_cast<VstInt32>(index), normalised);
}

void Plugin::ApplyPort(std::uint32_t index, float value) noexcept
{
    if (index >= scales_.size())
        return;
    if (portsNormalised_ && !portInUnits_[index].load(std::memory_order_relaxed) && value >= 0.0f && value <= 1.0f)
    {
        SetNormalised(index, value);
        return;
    }
    // Moved by the host since (or never saved otherwise): in units from now on.
    portInUnits_[index].store(true, std::memory_order_relaxed);
    SetFromPort(index, value);
}

void Plugin::ReportEdit(EditRecord::Kind kind, VstInt32 index)
{
    if (engine_ == nullptr || index < 0 || static_cast<std::uint32_t>(index) >= layout_.Counts().parameters)
        return;
    const EditRecord record{kind, index, PortValueOf(static_cast<std::uint32_t>(index))};
    // Edits reported on the audio thread must not wait for the queue's lock.
    edits_.push(record, /*mayWait*/ std::this_thread::get_id() != audioThread_.load(std::memory_order_relaxed));
}

} // namespace kx4::lv2
