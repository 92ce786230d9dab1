#include "core/diagnostic_writer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/base_services.h"
#include "core/diagnostic_queue.h"
#include "platform/os/os_log.h"

namespace Voltarium
{
namespace
{

constexpr std::chrono::milliseconds kInterval{20};

/** The one writing thread of the process and the number of writer objects that keep it. Starting and stopping
    hold `lifecycle` throughout, so a new first writer never meets a thread that is still stopping. */
struct WriterThread
{
    std::mutex lifecycle;
    int users = 0;
    orx::ThreadHandle thread = nullptr;

    std::mutex mutex; ///< guards `stopping`
    std::condition_variable wake;
    bool stopping = false;
};

WriterThread& Writer()
{
    static WriterThread writer;
    return writer;
}

bool QueueRealTimeLine(const char* format, std::va_list arguments) noexcept
{
    return DiagnosticQueue::Shared().PostFormatList(format, arguments);
}

void Run(void* argument)
{
    auto& writer = *static_cast<WriterThread*>(argument);
    std::unique_lock lock(writer.mutex);
    while (!writer.stopping)
    {
        lock.unlock();
        DiagnosticQueue::FlushShared();
        lock.lock();
        writer.wake.wait_for(lock, kInterval, [&writer] { return writer.stopping; });
    }
}

} // namespace

DiagnosticWriter::DiagnosticWriter()
{
    WriterThread& writer = Writer();
    const std::lock_guard lifecycle(writer.lifecycle);
    if (writer.users++ > 0)
        return;
    {
        const std::lock_guard lock(writer.mutex);
        writer.stopping = false;
    }
    // Queued even when no thread starts: the audio thread never writes itself, and the last writer writes the lines.
    kx4::os::SetRealTimeLogSink(&QueueRealTimeLine);
    writer.thread = orx::StartThread(&Run, &writer);
}

DiagnosticWriter::~DiagnosticWriter()
{
    WriterThread& writer = Writer();
    const std::lock_guard lifecycle(writer.lifecycle);
    if (--writer.users > 0)
        return;
    {
        const std::lock_guard lock(writer.mutex);
        writer.stopping = true;
    }
    writer.wake.notify_all();
    orx::CloseThread(writer.thread);
    writer.thread = nullptr;
    kx4::os::SetRealTimeLogSink(nullptr);
    DiagnosticQueue::FlushShared();
}

} // namespace Voltarium
