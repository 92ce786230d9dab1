#include "platform/vst2/juce_runtime/juce_plugin_runtime.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace juce
{
// Delivers one waiting message or window event; with returnIfNoPendingMessages false it waits for one.
// Defined by JUCE's Linux event loop, which does not declare it in a public header.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace kx4::vst2
{
namespace
{

constexpr int kMaxMessagesPerPump = 256;
/** How long the library's last words wait for its message thread. */
constexpr std::chrono::milliseconds kLastWaitForTheThread{2000};

/** The library's one JUCE: how many instances and open editors use it, and the background thread. */
class JuceRuntimeRegistry
{
public:
    static JuceRuntimeRegistry& get()
    {
        static JuceRuntimeRegistry registry;
        return registry;
    }

    void addInstance()
    {
        std::lock_guard lock(mutex_);
        if (instances_++ == 0)
        {
            // An engine compiled into a JUCE program (the standalone) shares that program's JUCE, whose message
            // loop already runs: it must neither take the loop over nor shut JUCE down.
            processOwnsJuce_ = juce::MessageManager::getInstanceWithoutCreating() != nullptr;
            if (processOwnsJuce_)
            {
                return;
            }
            juce::initialiseJuce_GUI();
            if (hostDrivenLoops_ == 0)
            {
                startBackgroundThread();
            }
        }
    }

    void removeInstance()
    {
        std::lock_guard lock(mutex_);
        if (instances_ == 0 || --instances_ > 0 || processOwnsJuce_)
        {
            return;
        }
        stopBackgroundThread();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        juce::shutdownJuce_GUI();
    }

    void addHostDrivenLoop()
    {
        std::lock_guard lock(mutex_);
        ++hostDrivenLoops_;
        if (processOwnsJuce_)
        {
            return;
        }
        if (hostDrivenLoops_ == 1)
        {
            stopBackgroundThread();
        }
        takeMessageThread();
    }

    void removeHostDrivenLoop()
    {
        std::lock_guard lock(mutex_);
        if (hostDrivenLoops_ > 0 && --hostDrivenLoops_ == 0 && instances_ > 0 && !processOwnsJuce_)
        {
            startBackgroundThread();
        }
    }

    ~JuceRuntimeRegistry()
    {
        // Reached when a host unloads the library with instances still open, or when the process ends with them
        // (exit() called from anywhere, even from Xlib's handler of a lost display while the message thread waits
        // for the display's lock). The thread must not outlive the code it runs, but an exit must not wait for
        // ever on a thread that cannot stop: the wait is bounded, and a thread that overstays is left to end
        // with the process. A registry call that the exiting thread itself is inside holds the lock: then nothing
        // here can be touched safely, and the process is ending anyway.
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (lock.owns_lock() && instances_ > 0 && !processOwnsJuce_)
        {
            stopBackgroundThread(kLastWaitForTheThread);
        }
    }

    bool processOwnsJuce()
    {
        std::lock_guard lock(mutex_);
        return processOwnsJuce_;
    }

private:
    JuceRuntimeRegistry() = default;

    static void takeMessageThread()
    {
        if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        {
            if (!messageManager->isThisTheMessageThread())
            {
                messageManager->setCurrentThreadAsMessageThread();
            }
        }
    }

    void startBackgroundThread()
    {
        stopRequested_.store(false);
        std::promise<void> running;
        auto isMessageThread = running.get_future();
        std::promise<void> ended;
        ended_ = ended.get_future();
        thread_ = std::thread([this, running = std::move(running), ended = std::move(ended)]() mutable {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            running.set_value();
            while (!stopRequested_.load())
            {
                juce::dispatchNextMessageOnSystemQueue(false);
            }
            ended.set_value_at_thread_exit();
        });
        // Whatever the caller does next already sees the new message thread.
        isMessageThread.wait();
    }

    /** Asks the thread to stop and waits for it: without end, or up to `limit`, after which a thread still
        running is reported and left to run. */
    void stopBackgroundThread(std::optional<std::chrono::milliseconds> limit = std::nullopt)
    {
        if (!thread_.joinable())
        {
            return;
        }
        stopRequested_.store(true);
        // The thread sleeps until a message arrives; this one wakes it so that it sees the request.
        juce::MessageManager::callAsync([] {});
        if (limit && ended_.wait_for(*limit) != std::future_status::ready)
        {
            std::fprintf(stderr, "Voltarium KX-4: the plug-in's message thread did not stop within %lld ms; it is left to "
                                 "end with the process\n",
                         static_cast<long long>(limit->count()));
            thread_.detach();
            return;
        }
        thread_.join();
    }

    std::mutex mutex_;
    int instances_ = 0;
    int hostDrivenLoops_ = 0;
    bool processOwnsJuce_ = false;
    std::thread thread_;
    std::future<void> ended_;
    std::atomic<bool> stopRequested_{false};
};

} // namespace

JuceLibraryGuard::JuceLibraryGuard()
{
    JuceRuntimeRegistry::get().addInstance();
}

JuceLibraryGuard::~JuceLibraryGuard()
{
    JuceRuntimeRegistry::get().removeInstance();
}

HostDrivenMessageLoop::HostDrivenMessageLoop()
{
    JuceRuntimeRegistry::get().addHostDrivenLoop();
}

HostDrivenMessageLoop::~HostDrivenMessageLoop()
{
    JuceRuntimeRegistry::get().removeHostDrivenLoop();
}

void HostDrivenMessageLoop::pump() noexcept
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || JuceRuntimeRegistry::get().processOwnsJuce())
    {
        return;
    }
    if (!messageManager->isThisTheMessageThread())
    {
        messageManager->setCurrentThreadAsMessageThread();
    }
    for (int i = 0; i < kMaxMessagesPerPump && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {}
}

bool hasPrimaryDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

} // namespace kx4::vst2
