/*
 * Forwards the host's calls to a SynthInstance and owns both that instance and the worker thread
 * running inside it. The worker borrows a raw pointer to the instance, so the destructor may free
 * the instance only once the worker has reported its end. Locking and the engine hand-over happen
 * inside SynthInstance.
 */
#include "product_common/synth_controller/orx_synth_controller.h"

#include "platform/os/os_log.h"
#include "product_common/synth_controller/synth_instance.h"

OrxSynthController::OrxSynthController(std::string supportScriptPath, orx::HostText hostText)
    : instance_(std::make_unique<SynthInstance>(std::move(supportScriptPath), std::move(hostText)))
{}

OrxSynthController::~OrxSynthController()
{
    instance_->Suspend();
    instance_->NotifyClose();
    if (worker_ == nullptr)
    {
        // Without a worker nothing else uses the channel, so it can be detached at once.
        instance_->UnregisterChannel();
        return;
    }
    instance_->RequestStop();
    orx::CloseThread(worker_);
    if (!instance_->WorkerFinished())
    {
        // The worker may still be inside the instance: leaking it is the only safe choice.
        ORX_LOG("worker thread did not stop; its instance is left allocated");
        (void)instance_.release();
        return;
    }
    // The worker reads the channel without the Lua lock, so detaching waits until it has finished;
    // the instance and its Lua state must still exist here.
    instance_->UnregisterChannel();
}

lua_State* OrxSynthController::EnsureLuaState()
{
    return instance_->EnsureLuaState();
}

void OrxSynthController::initialize(OrxDSPInterface* engine, OrxParameterControllerInterface* parameters,
                                    OrxGUICommunicationInterface* channel)
{
    instance_->Initialize(engine, parameters, channel);
    // Starting after Initialize lets the worker find the channel already bound, and a repeated
    // call keeps the existing worker.
    if (worker_ == nullptr)
        worker_ = orx::StartThread(&OrxSynthController::WorkerThread, instance_.get());
}

void OrxSynthController::WorkerThread(void* instance)
{
    static_cast<SynthInstance*>(instance)->RunWorker();
}

std::int64_t OrxSynthController::process(MidiEventList* midi, void* reserved, float** inputs, float** outputs,
                                         std::uint64_t frames, bool realtime, std::uint64_t inputCount,
                                         std::uint64_t outputCount, ProcessTimeInfo* timeInfo) noexcept
{
    return instance_->Process(midi, reserved, inputs, outputs, frames, realtime, inputCount, outputCount, timeInfo);
}

// Needs a suspend() first: while running, Resume returns true without taking the new rate.
bool OrxSynthController::samplingRateChanged(float sampleRate)
{
    return instance_->Resume(sampleRate);
}

void OrxSynthController::suspend()
{
    instance_->Suspend();
}

// A call with a null buffer or size 0 runs the scripts and returns the length; the next call with
// a buffer copies that kept string. A buffer that is too small gets 0 and the string is dropped.
std::uint64_t OrxSynthController::saveState(void* buffer, std::uint64_t size)
{
    return instance_->SaveState(buffer, size);
}

bool OrxSynthController::restoreState(const void* bytes, std::uint64_t size)
{
    return instance_->RestoreState(bytes, size);
}

void OrxSynthController::idle()
{
    instance_->Idle();
}

orx::MutexHandle OrxSynthController::GetLuaLock() const noexcept
{
    return instance_->LuaLock();
}
