#include "product_common/synth_controller/synth_instance.h"

#include <cstring>
#include <new>
#include <optional>

#include "lua_host/state/init_lua_state.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/state/lua_state.h"
#include "engine_interface/orx_dsp_interface.h"
#include "engine_interface/orx_parameter_controller_interface.h"
#include "engine_interface/set_parameters_extension.h"
#include "parameters/orx_multi_parameter_controller.h"
#include "parameters/orx_multi_parameter_controller_lua.h"
#include "product_common/synth_controller/synth_library.h"

namespace
{

constexpr char kCallbacks[] = "callbacks";
// How long a script waits for the audio thread to fade out and hand the engine over before taking the free word.
constexpr double kHandOverWaitSeconds = 0.05;
// How long it then keeps trying to take the free word; past that the safe context is refused.
constexpr int kTakeFreeWordTries = 2000;
// The audio thread holds the word for one slice; suspend and resume wait this long at most (5 ms steps).
constexpr int kHostWaitTries = 1000;
// No audio-thread step for this long: nobody will hand the word over, so the idle step takes it when it is free.
constexpr double kAudioStalledSeconds = 0.5;

} // namespace

SynthInstance::SynthInstance(std::string supportScriptPath, orx::HostText hostText)
    : stateLock_(orx::MutexNew()), lastStepTime_(orx::GetTimeInSeconds()),
      supportScriptPath_(std::move(supportScriptPath)), hostText_(std::move(hostText))
{
    for (auto& meter : meters_)
        meter.Reset(sampleRate_.load());
    luaLock_ = orx::MutexNew();
}

SynthInstance::~SynthInstance()
{
    if (L_ != nullptr)
        CloseLuaState(L_);
    if (engine_ != nullptr)
        engine_->Terminate();
    delete links_.load();
    orx::MutexDelete(luaLock_);
    orx::MutexDelete(stateLock_);
}

lua_State* SynthInstance::EnsureLuaState()
{
    if (L_ != nullptr)
        return L_;
    L_ = NewTaggedLuaState(this, luaLock_);
    orx::InitLuaState(L_, &supportScriptPath_, &hostText_);
    orx::RunLuaString(L_, "require 'synth_controller'");
    return L_;
}

void SynthInstance::Initialize(OrxDSPInterface* engine, OrxParameterControllerInterface* parameters,
                               OrxGUICommunicationInterface* channel)
{
    EnsureLuaState();
    engine_ = engine;
    parameters_ = parameters;
    if (engine_ == nullptr)
        return;
    engine_->SpecialRequest(OrxDSPInterface::kRequestParameterController, parameters_, nullptr);
    bulkSetter_ = dynamic_cast<SetParametersExtension*>(engine_);

    const std::uint64_t automated = engine_->GetNumAutomatedParameters();
    parameterCount_ = engine_->GetNumParameters();
    cachedValues_.reset(new (std::nothrow) float[parameterCount_]());
    dirty_.reset(new (std::nothrow) bool[parameterCount_]());
    if (cachedValues_ == nullptr || dirty_ == nullptr)
        parameterCount_ = 0;

    outputValueCount_ = engine_->GetNumOutputFloats();
    outputValues_.reset(new (std::nothrow) std::atomic<float>[outputValueCount_]());
    outputChanged_.reset(new (std::nothrow) std::atomic<std::uint8_t>[outputValueCount_]());
    if (outputValues_ == nullptr || outputChanged_ == nullptr)
        outputValueCount_ = 0;

    engine_->Initialize(sampleRate_.load());

    lua_pushlightuserdata(L_, engine_);
    lua_setfield(L_, LUA_REGISTRYINDEX, "OrxDSPInterfaceInstance");
    lua_pushlightuserdata(L_, parameters_);
    lua_setfield(L_, LUA_REGISTRYINDEX, "OrxParameterControllerInterfaceInstance");
    if (channel != nullptr && channel_ == nullptr)
    {
        channel_ = channel;
        channelListener_ = RegisterGUIMessageChannel(L_, luaLock_, *channel);
    }

    RegisterSynthLibrary(L_, *this);

    bool privateStorage = false;
    if (auto* multi = dynamic_cast<OrxMultiParameterController*>(parameters_))
    {
        RegisterMultiParameterControllerLibrary(L_, *multi);
        privateStorage = multi->GetSecondStorage() != nullptr;
    }
    managedCount_ = privateStorage ? parameterCount_ : std::min(automated, parameterCount_);
    if (parameters_ == nullptr)
        managedCount_ = 0;

    {
        std::optional<OrxParameterControllerInterface::SuppressNotifications> quiet;
        if (parameters_ != nullptr)
            quiet.emplace(*parameters_);
        for (std::uint64_t i = 0; i < parameterCount_; ++i)
        {
            const float value = engine_->GetParameter(i);
            if (i < managedCount_)
                parameters_->SetParameter(i, value);
            cachedValues_[i] = value;
            dirty_[i] = false;
        }
    }
    orx::CallLuaFunction(L_, "initialize", kCallbacks);
}

void SynthInstance::Idle()
{
    orx::ScopedMutexLock lock(luaLock_);
    if (L_ != nullptr)
        orx::CallLuaFunction(L_, "idle", kCallbacks);

    if (slots_.Get(DspAtomicSlots::kSafeContextRequest) == 1.0f && handOver_.load() != kScripts &&
        orx::GetTimeInSeconds() - lastStepTime_.load() > kAudioStalledSeconds)
    {
        std::int32_t expected = kFree;
        handOver_.compare_exchange_strong(expected, kScripts);
    }
    if (handOver_.load() != kScripts)
        return;

    busy_.fetch_add(1);
    slots_.Exchange(DspAtomicSlots::kSafeContextRequest, 0.0f);
    if (L_ != nullptr)
    {
        const int top = lua_gettop(L_);
        if (orx::IsLuaFunction(L_, "safe", kCallbacks))
            orx::LuaProtectedCall(L_, 0, 1);
        lua_settop(L_, top);
    }
    busy_.fetch_sub(1);
    if (compactPending_)
    {
        if (MidiLinkMap* map = links_.load())
            map->Compact();
        compactPending_ = false;
    }
    SyncParameters();
    if (rateChangePending_ && engine_ != nullptr)
    {
        engine_->SamplingRateChanged(sampleRate_.load());
        rateChangePending_ = false;
    }
    handOver_.exchange(kFree);
}

bool SynthInstance::TakeWordForHost()
{
    // The audio thread holds the word for one slice at most. A script side holding it keeps it: the audio thread
    // is shut out then anyway, and taking the word away would let it in under the script.
    for (int tries = 0; tries < kHostWaitTries; ++tries)
    {
        std::int32_t expected = kFree;
        if (handOver_.compare_exchange_strong(expected, kAudio))
            return true;
        if (expected == kScripts)
        {
            // Read the word once more with acquire: this orders us after the audio slice that handed it over, also
            // for checkers that do not count a failed exchange as an acquire.
            (void)handOver_.load(std::memory_order_acquire);
            return false;
        }
        orx::SleepMs(5);
    }
    return false;
}

void SynthInstance::ReleaseWordForHost(bool owned) noexcept
{
    std::int32_t expected = kAudio;
    if (owned)
        handOver_.compare_exchange_strong(expected, kFree);
}

void SynthInstance::Suspend()
{
    orx::ScopedMutexLock state(stateLock_);
    if (!running_.load())
        return;
    const bool owned = TakeWordForHost();
    running_.store(false);
    busy_.fetch_add(1);
    ReleaseWordForHost(owned);
}

bool SynthInstance::Resume(float sampleRate)
{
    orx::ScopedMutexLock state(stateLock_);
    if (running_.load())
        return true;

    std::string saved;
    if (sampleRate != sampleRate_.load() && engine_ != nullptr && !engine_->HandlesSamplingRateChange())
    {
        // Under the Lua lock: a host thread saving the state at the same time uses the same kept string.
        orx::ScopedMutexLock lua(luaLock_);
        if (SaveState(nullptr, 0) > 0)
            saved.swap(savedState_);
        savedState_.clear();
    }
    sampleRate_.store(sampleRate);
    meterResetRate_.store(sampleRate); // the meters belong to the audio thread, which resets them

    Idle();

    {
        // The Lua lock before the word: a script waiting for the word under the Lua lock never waits on us.
        orx::ScopedMutexLock lua(luaLock_);
        const bool owned = TakeWordForHost();
        if (engine_ != nullptr)
        {
            for (std::uint64_t i = 0; i < parameterCount_; ++i)
            {
                if (i < managedCount_)
                    cachedValues_[i] = parameters_->GetParameter(i);
                engine_->SetParameter(i, cachedValues_[i]);
            }
            engine_->SamplingRateChanged(sampleRate);
        }
        if (!saved.empty())
        {
            CallRestore(saved.data(), saved.size());
            if (L_ != nullptr)
                orx::CallLuaFunction(L_, "samplingRateChanged", kCallbacks);
        }
        busy_.fetch_sub(1);
        ReleaseWordForHost(owned);
    }
    running_.store(true);
    return true;
}

std::uint64_t SynthInstance::SaveState(void* buffer, std::uint64_t size)
{
    orx::ScopedMutexLock lock(luaLock_);
    const bool fill = buffer != nullptr && size > 0;
    // A fill after a size query copies the string that query measured; the scripts run once per chunk request.
    if (!fill || savedState_.empty())
    {
        BringInHostValues();
        savedState_.clear();
        if (L_ != nullptr)
        {
            const int top = lua_gettop(L_);
            if (orx::IsLuaFunction(L_, "saveState", kCallbacks) && orx::LuaProtectedCall(L_, 0, 1) &&
                (lua_type(L_, -1) == LUA_TSTRING || lua_type(L_, -1) == LUA_TNUMBER))
            {
                std::size_t length = 0;
                const char* text = lua_tolstring(L_, -1, &length);
                savedState_.assign(text, length);
            }
            lua_settop(L_, top);
        }
    }
    const std::uint64_t length = savedState_.size();
    if (!fill)
        return length;
    std::string state;
    state.swap(savedState_);
    if (size < length)
        return 0;
    std::memcpy(buffer, state.data(), length);
    return length;
}

bool SynthInstance::CallRestore(const void* bytes, std::uint64_t size)
{
    if (L_ == nullptr)
        return false;
    bool ok = false;
    if (orx::IsLuaFunction(L_, "restoreState", kCallbacks))
    {
        lua_pushlstring(L_, static_cast<const char*>(bytes), size);
        ok = orx::LuaProtectedCall(L_, 1, 0);
    }
    lua_settop(L_, 0);
    return ok;
}

void SynthInstance::BringInHostValues()
{
    if (handOver_.load() == kScripts)
    {
        ExchangeHostValues();
        return;
    }
    if (running_.load())
    {
        // Every slice starts by bringing host values in. The word is taken only once the audio thread has been
        // quiet long enough that taking it cannot silence a slice of a host that is rendering.
        const std::uint64_t before = slicesStarted_.load();
        const double deadline = orx::GetTimeInSeconds() + kAudioStalledSeconds + kHandOverWaitSeconds;
        while (TimeSinceLastStep() <= kAudioStalledSeconds && orx::GetTimeInSeconds() < deadline)
        {
            if (slicesFinished_.load() > before)
                return;
            orx::SleepMs(1);
        }
        if (slicesFinished_.load() > before)
            return;
    }
    if (TakeFreeWord())
    {
        ExchangeHostValues();
        handOver_.exchange(kFree);
    }
}

bool SynthInstance::TakeFreeWord()
{
    const double deadline = orx::GetTimeInSeconds() + kHandOverWaitSeconds;
    for (;;)
    {
        std::int32_t expected = kFree;
        if (handOver_.compare_exchange_strong(expected, kScripts))
            return true;
        if (orx::GetTimeInSeconds() >= deadline)
            return false;
        orx::SleepMs(1);
    }
}

void SynthInstance::ExchangeHostValues()
{
    SyncParameters();
    if (engine_ == nullptr || parameters_ == nullptr)
        return;
    OrxParameterControllerInterface::SuppressNotifications quiet(*parameters_);
    for (std::uint64_t i = 0; i < managedCount_; ++i)
    {
        const float value = engine_->GetParameter(i);
        cachedValues_[i] = value;
        parameters_->SetParameter(i, value);
    }
}

void SynthInstance::AdoptParameterValues()
{
    if (engine_ == nullptr || parameters_ == nullptr)
        return;
    for (std::uint64_t i = 0; i < managedCount_; ++i)
    {
        const float value = parameters_->GetParameter(i);
        if (value == cachedValues_[i])
            continue;
        cachedValues_[i] = value;
        if (engine_->GetParameter(i) != value)
            engine_->SetParameter(i, value);
    }
}

bool SynthInstance::EnterSafeContext()
{
    if (handOver_.load() == kScripts)
    {
        busy_.fetch_add(1);
        return true;
    }
    const float remembered = slots_.Exchange(DspAtomicSlots::kSafeContextRequest, 1.0f);
    const double deadline = orx::GetTimeInSeconds() + kHandOverWaitSeconds;
    while (handOver_.load() != kScripts && orx::GetTimeInSeconds() < deadline)
        orx::SleepMs(1);
    for (int tries = 0; handOver_.load() != kScripts && tries < kTakeFreeWordTries; ++tries)
    {
        std::int32_t expected = kFree;
        if (!handOver_.compare_exchange_strong(expected, kScripts))
            orx::SleepMs(1);
    }
    slots_.Exchange(DspAtomicSlots::kSafeContextRequest, remembered);
    if (handOver_.load() != kScripts)
        return false;
    busy_.fetch_add(1);
    return true;
}

bool SynthInstance::RestoreState(const void* bytes, std::uint64_t size)
{
    if (bytes == nullptr || size == 0)
        return false;
    orx::ScopedMutexLock lock(luaLock_);
    if (!running_.load())
    {
        const bool ok = CallRestore(bytes, size);
        // A host that renders while switched off (none should) must not meet the adoption half-way.
        if (handOver_.load() == kScripts)
            AdoptParameterValues();
        else if (TakeFreeWord())
        {
            AdoptParameterValues();
            handOver_.exchange(kFree);
        }
        return ok;
    }
    if (!EnterSafeContext())
        return false;
    const bool ok = CallRestore(bytes, size);
    AdoptParameterValues();
    busy_.fetch_sub(1);
    Idle();
    // The idle step has normally freed the word already, and the audio thread may hold it again by now: free it
    // only if it is still ours, never from under a slice.
    std::int32_t ours = kScripts;
    handOver_.compare_exchange_strong(ours, kFree);
    return ok;
}

void SynthInstance::RunWorker()
{
    int pass = 4;
    while (stop_.load() == 0)
    {
        pass = (pass + 1) % 4;
        const bool messages = channel_ != nullptr && channel_->HasPendingMessages();
        if (messages || pass == 0 || slots_.Get(DspAtomicSlots::kProgramChange) >= 0.0f)
        {
            if (channel_ != nullptr)
                channel_->DeliverPendingMessages();
            if (automaticMonitor_.load())
                Idle();
        }
        orx::SleepMs(8);
    }
    workerFinished_.store(true);
}

void SynthInstance::UnregisterChannel()
{
    if (channel_ == nullptr)
        return;
    orx::ScopedMutexLock lock(luaLock_);
    UnregisterGUIMessageChannel(L_, *channel_);
    channelListener_.reset();
    channel_ = nullptr;
}

void SynthInstance::NotifyClose()
{
    orx::ScopedMutexLock lock(luaLock_);
    if (L_ != nullptr)
        orx::CallLuaFunction(L_, "instanceWillClose", kCallbacks);
}

MidiLinkMap* SynthInstance::EnableMidiLinks()
{
    if (links_.load() == nullptr)
        links_.store(new (std::nothrow) MidiLinkMap, std::memory_order_release);
    return links_.load();
}

void SynthInstance::CompactMidiLinks()
{
    // Only where the audio thread cannot be walking the links: while the script side holds the word, or after
    // taking the free word for a moment; otherwise at the next safe context.
    MidiLinkMap* map = links_.load();
    if (map == nullptr)
        return;
    if (handOver_.load() == kScripts)
    {
        map->Compact();
        return;
    }
    std::int32_t expected = kFree;
    if (handOver_.compare_exchange_strong(expected, kScripts))
    {
        map->Compact();
        handOver_.exchange(kFree);
    }
    else
        compactPending_ = true;
}

bool SynthInstance::GetScriptParameter(std::uint64_t index, float& value)
{
    if (index >= parameterCount_)
        return false;
    value = index < managedCount_ ? parameters_->GetParameter(index) : cachedValues_[index];
    return true;
}

void SynthInstance::SetScriptParameter(std::uint64_t index, float value, bool immediate)
{
    if (index >= parameterCount_)
        return;
    const bool running = running_.load();
    if (index < managedCount_)
        parameters_->SetParameter(index, value);
    else
    {
        cachedValues_[index] = value;
        dirty_[index] = running;
    }
    // Straight to the engine only where the audio thread cannot be driving it.
    if (engine_ != nullptr && (!running || (immediate && handOver_.load() == kScripts)))
        engine_->SetParameter(index, value);
}

void SynthInstance::RefreshParameters(std::uint64_t first, std::uint64_t last)
{
    if (engine_ == nullptr)
        return;
    if (handOver_.load() == kScripts || !running_.load())
        SyncParameters();
    last = std::min(last, parameterCount_);
    std::optional<OrxParameterControllerInterface::SuppressNotifications> quiet;
    if (parameters_ != nullptr)
        quiet.emplace(*parameters_);
    for (std::uint64_t i = first; i < last; ++i)
    {
        const float value = engine_->GetParameter(i);
        if (value == cachedValues_[i])
            continue;
        cachedValues_[i] = value;
        dirty_[i] = false;
        if (i < managedCount_)
            parameters_->SetParameter(i, value);
    }
}

void SynthInstance::RequestReset()
{
    rateChangePending_ = true;
    if (handOver_.load() != kScripts)
        slots_.Set(DspAtomicSlots::kSafeContextRequest, 1.0f);
}

float SynthInstance::TakeOutputValue(std::uint64_t index) noexcept
{
    if (index >= outputValueCount_)
        return 0.0f;
    outputChanged_[index].store(0);
    return outputValues_[index].load();
}

bool SynthInstance::OutputValuesChanged() const noexcept
{
    for (std::uint64_t i = 0; i < outputValueCount_; ++i)
        if (outputChanged_[i].load() != 0)
            return true;
    return false;
}
