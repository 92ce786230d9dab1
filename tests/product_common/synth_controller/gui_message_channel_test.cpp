// The optional GUI message channel: messages from the editor reach the scripts on the worker thread, the scripts
// send through orxGUICommunicationInterface, and closing disconnects the channel.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller_fixture.h"
#include "product_common/synth_controller/orx_gui_communication_interface.h"

using namespace synth_test;

namespace
{

/** An in-process channel: messages "from the editor" wait in a queue until the controller has them delivered. */
class QueueChannel : public OrxGUICommunicationInterface
{
public:
    // Keeps a copy of the bytes with their length, so the test can compare them after the script's
    // buffer is gone.
    void Send(const void* bytes, std::uint64_t length) override
    {
        std::lock_guard lock(mutex_);
        sent.emplace_back(static_cast<const char*>(bytes), length);
    }
    // The queue is swapped out under the lock and delivered with the lock released. A listener may
    // then call Send() or FromEditor() from its callback, which would deadlock on this
    // non-recursive mutex otherwise. Messages queued during delivery wait for the next call.
    void DeliverPendingMessages() override
    {
        std::vector<std::string> messages;
        {
            std::lock_guard lock(mutex_);
            messages.swap(pending_);
        }
        // With no listener connected, the messages already swapped out are dropped, not put back
        // in the queue.
        for (const std::string& message : messages)
            if (listener != nullptr)
                listener->MessageReceived(message.data(), message.size());
    }
    bool HasPendingMessages() override
    {
        std::lock_guard lock(mutex_);
        return !pending_.empty();
    }
    void FromEditor(std::string message)
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(message));
    }
    std::vector<std::string> Sent()
    {
        std::lock_guard lock(mutex_);
        return sent;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> pending_;
    std::vector<std::string> sent;
};

class GUIMessageChannel : public ControllerFixture
{
protected:
    // The scripts run before initialize(), so the callbacks table exists by the time the channel
    // is connected. The Lua lock covers both steps.
    void StartWithChannel(const std::string& scripts)
    {
        controller = std::make_unique<OrxSynthController>(std::string(), orx::HostText());
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        ASSERT_TRUE(orx::RunLuaString(controller->EnsureLuaState(), scripts));
        controller->initialize(&engine, &parameters, &channel);
    }

    /** What the scripts received, once it is `expected` or two seconds have passed. */
    std::string Received(const std::string& expected)
    {
        // Delivery happens on another thread, so the script's text is polled. On a timeout the
        // last text is returned, and the caller's comparison then shows what did arrive.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::string text;
        while ((text = LuaString("received")) != expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return text;
    }

    QueueChannel channel;
};

} // namespace

TEST_F(GUIMessageChannel, DeliversToTheScriptsAndSendsFromThem)
{
    // Each message is logged as [length:bytes], with zero bytes written as '0', so a message cut
    // at its zero byte would show up.
    StartWithChannel("received = '' "
                     "callbacks = { dispatchGUIMessage = function(m) "
                     "  received = received .. '[' .. #m .. ':' .. (m:gsub('%z', '0')) .. ']' end }");
    ASSERT_NE(channel.listener, nullptr);

    // The explicit length 3 keeps the zero byte, since building the string from the bare literal
    // would stop after "a".
    channel.FromEditor(std::string("a\0b", 3));
    channel.FromEditor("second");
    EXPECT_EQ(Received("[3:a0b][6:second]"), "[3:a0b][6:second]"); // bytes and order kept, on the worker thread

    {
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        // Of these four calls only the one with a single, non-empty string reaches Send(); an
        // empty string, two arguments or none send nothing.
        ASSERT_TRUE(orx::RunLuaString(controller->GetInstance().LuaState(),
                                      "orxGUICommunicationInterface.send('hello') "
                                      "orxGUICommunicationInterface.send('') "
                                      "orxGUICommunicationInterface.send('one', 'two') "
                                      "orxGUICommunicationInterface.send()"));
    }
    EXPECT_EQ(channel.Sent(), std::vector<std::string>{"hello"});

    // An empty message or a script without the callback is dropped quietly.
    channel.listener->MessageReceived("", 0);
    channel.listener->MessageReceived(nullptr, 5);

    controller.reset();
    EXPECT_EQ(channel.listener, nullptr);
}

TEST_F(GUIMessageChannel, AFailingCallbackLeavesTheStackAsItWas)
{
    StartWithChannel("callbacks = { dispatchGUIMessage = function(m) error('refused ' .. m) end }");
    lua_State* L = controller->GetInstance().LuaState();
    // The script raises an error with the message "x". An error value left behind by the failed
    // call would make lua_gettop() 1 below instead of 0.
    channel.listener->MessageReceived("x", 1);
    orx::ScopedMutexLock lock(controller->GetLuaLock());
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(orx::RunLuaString(L, "assert(orxGUICommunicationInterface.send)"));
}

TEST_F(ControllerFixture, WithoutAChannelTheLibraryIsAbsent)
{
    Start("callbacks = {}");
    orx::ScopedMutexLock lock(controller->GetLuaLock());
    // An undefined global reads as nil in Lua, so this holds only if nothing registered the
    // library.
    EXPECT_TRUE(orx::RunLuaString(controller->GetInstance().LuaState(), "assert(orxGUICommunicationInterface == nil)"));
}
