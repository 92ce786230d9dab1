#include "standalone/jack_messages.h"

#include "platform/os/os_log.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace orx::jack_messages
{
namespace
{

// libjack calls its message functions without an argument of ours, so what they need is kept here, for the
// process: whether the missing server was seen and said since the start.
std::atomic<bool> g_serverMissing{false};
std::atomic<bool> g_said{false};

using MessageFunction = void (*)(const char*);
using SetMessageFunction = void (*)(MessageFunction);

/** The lines libjack writes when its client finds no server: the failed connection, then the clean-up of the
    shared memory it never mapped. */
bool SaysServerMissing(const char* text) noexcept
{
    for (const char* part : {"connect to server", "server is not running", "Init not done for -1"})
        if (std::strstr(text, part) != nullptr)
            return true;
    return false;
}

// libjack may call these on its own threads, the one that runs the audio among them, as it writes its lines
// itself: one short line each, with one stream operation.
void OnJackError(const char* text)
{
    if (text == nullptr)
        return;
    if (SaysServerMissing(text))
        g_serverMissing.store(true);
    else
        kx4::os::LogText("JACK: %s\n", text);
}

void OnJackInfo(const char* text)
{
    if (text != nullptr)
        kx4::os::LogText("JACK: %s\n", text);
}

void Install(void* library, const char* name, MessageFunction function)
{
    if (auto set = reinterpret_cast<SetMessageFunction>(dlsym(library, name)))
        set(function);
}

} // namespace

void beginStart()
{
    // The framework loads "libjack.so.0" the first time it asks JACK for its devices; loaded here first, it is the
    // same library, which keeps the functions set now. The handle stays open for the process, as the framework's.
    static void* const library = dlopen("libjack.so.0", RTLD_LAZY);
    if (library != nullptr)
    {
        Install(library, "jack_set_error_function", OnJackError);
        Install(library, "jack_set_info_function", OnJackInfo);
    }
    g_serverMissing.store(false);
    g_said.store(false);
}

void sayServerMissingOnce()
{
    if (g_serverMissing.load() && !g_said.exchange(true))
        kx4::os::LogText("No JACK server is running: JACK offers no output until one is started.\n");
}

void markServerMissingSaid()
{
    g_said.store(true);
}

bool serverMissing()
{
    return g_serverMissing.load();
}

} // namespace orx::jack_messages
