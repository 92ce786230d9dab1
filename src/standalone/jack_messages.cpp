#include "standalone/jack_messages.h"

#include "platform/os/os_log.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace orx::jack_messages
{
namespace
{

// libjack calls its message functions without an argument of ours, so what they need is kept here, for the
// process: what the failed connections since the start said, and whether that was said.
std::atomic<bool> g_serverMissing{false};
std::atomic<bool> g_connectionFailed{false};
std::atomic<bool> g_said{false};
std::atomic<bool> g_notAnswering{false};
std::atomic<bool> g_noAnswerSaid{false};
// Connections are only tried where a client is opened, never on the thread that runs the audio: a lock is fine.
std::mutex g_reasonLock;
std::string g_unreachableReason;

using MessageFunction = void (*)(const char*);
using SetMessageFunction = void (*)(MessageFunction);

constexpr const char* kNotAnsweringLine =
    "JACK does not answer, so it offers no output. A JACK program that was killed while it started can leave every "
    "JACK program waiting like this until the computer restarts.";

constexpr std::string_view kConnectFailed = "Cannot connect to server socket err = ";

bool Contains(std::string_view text, std::string_view part) noexcept
{
    return text.find(part) != std::string_view::npos;
}

std::string_view TrimEnd(std::string_view text) noexcept
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

void OnJackError(const char* text)
{
    if (text != nullptr)
        takeErrorLine(text);
}

void OnJackInfo(const char* text)
{
    if (text != nullptr)
        kx4::os::LogText("JACK: %s\n", text);
}

void* Library()
{
    // The framework loads "libjack.so.0" the first time it asks JACK for its devices; loaded here first, it is the
    // same library, which keeps the functions set now. The handle stays open for the process, as the framework's.
    static void* const library = dlopen("libjack.so.0", RTLD_LAZY);
    return library;
}

void Install(void* library, const char* name, MessageFunction function)
{
    if (auto set = reinterpret_cast<SetMessageFunction>(dlsym(library, name)))
        set(function);
}

} // namespace

Line classify(std::string_view text) noexcept
{
    text = TrimEnd(text);
    if (const auto at = text.find(kConnectFailed); at != std::string_view::npos)
    {
        // No socket at the server's address, or one that nobody listens on any more: no server runs. Any other
        // refusal comes from a socket that is there.
        const std::string_view reason = text.substr(at + kConnectFailed.size());
        if (reason == "No such file or directory" || reason == "Connection refused")
            return {LineKind::noServer, {}};
        return {LineKind::serverUnreachable, reason};
    }
    for (std::string_view part : {"Cannot connect to server request channel",
                                  "server is not running or cannot be started", "Init not done for -1"})
        if (Contains(text, part))
            return {LineKind::afterFailedConnection, {}};
    // The broken connection itself, then, once a server runs again, libjack clearing away the clients the old one
    // left (the framework never closes a client whose server went).
    for (std::string_view part : {"Cannot read socket", "CheckRes error", "JackSocketClientChannel read fail",
                                  "Server is not running", "server was closed but clients are still allocated",
                                  "Cleanup client ref"})
        if (Contains(text, part))
            return {LineKind::connectionLost, {}};
    return {LineKind::other, {}};
}

void takeErrorLine(const char* text)
{
    // libjack may call this on its own threads, the one that runs the audio among them (a lost connection), as it
    // writes its lines itself: one short line each, with one stream operation.
    const Line line = classify(text);
    switch (line.kind)
    {
    case LineKind::noServer: {
        g_serverMissing.store(true);
        g_connectionFailed.store(true);
        const std::lock_guard<std::mutex> lock(g_reasonLock);
        g_unreachableReason.clear();
        return;
    }
    case LineKind::serverUnreachable: {
        g_connectionFailed.store(true);
        const std::lock_guard<std::mutex> lock(g_reasonLock);
        g_unreachableReason.assign(line.reason.empty() ? std::string_view("no reason given") : line.reason);
        return;
    }
    case LineKind::afterFailedConnection:
        // Said already by the failed connection's own line.
        if (g_connectionFailed.load())
            return;
        break;
    case LineKind::connectionLost:
        // The program says that its server stopped.
        return;
    case LineKind::other:
        break;
    }
    kx4::os::LogText("JACK: %s\n", text);
}

void takeLinesAgain()
{
    if (void* library = Library())
    {
        Install(library, "jack_set_error_function", OnJackError);
        Install(library, "jack_set_info_function", OnJackInfo);
    }
}

void beginStart()
{
    takeLinesAgain();
    g_serverMissing.store(false);
    g_connectionFailed.store(false);
    g_said.store(false);
    g_noAnswerSaid.store(false);
    const std::lock_guard<std::mutex> lock(g_reasonLock);
    g_unreachableReason.clear();
}

void sayServerMissingOnce()
{
    const std::string reason = unreachableReason();
    if ((!g_serverMissing.load() && reason.empty()) || g_said.exchange(true))
        return;
    if (reason.empty())
        kx4::os::LogText("No JACK server is running: JACK offers no output until one is started.\n");
    else
        kx4::os::LogText("The JACK server cannot be reached (%s): JACK offers no output until it can be.\n",
                         reason.c_str());
}

void markServerMissingSaid()
{
    g_said.store(true);
}

void noteAnswer(bool answered)
{
    g_notAnswering.store(!answered);
}

void sayNotAnsweringOnce()
{
    if (g_notAnswering.load() && !g_noAnswerSaid.exchange(true))
        kx4::os::LogText("%s\n", kNotAnsweringLine);
}

bool notAnswering()
{
    return g_notAnswering.load();
}

bool serverMissing()
{
    return g_serverMissing.load();
}

std::string unreachableReason()
{
    const std::lock_guard<std::mutex> lock(g_reasonLock);
    return g_unreachableReason;
}

} // namespace orx::jack_messages
