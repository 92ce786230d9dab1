#pragma once

// The standalone program run as a process of its own, as a user starts it: with an environment the test chooses,
// what it prints in a file, and its window found on the X server by its title.

#include <X11/Xlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace standalone_test
{

/** The program, started with the environment given; what it prints (standard output and error) goes to the file
    `output`, added to its end or written over it. Asked to end (SIGTERM, then SIGKILL after ten seconds), if it
    still runs, when the object goes. */
class ProgramProcess
{
public:
    enum class Output
    {
        Append,
        Replace
    };

    ProgramProcess(const std::vector<std::string>& environment, const std::string& output, Output mode);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number) const;

    /** Whether it has ended within the time; then `status()` is its wait status. */
    bool ended(int milliseconds);
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool done_ = false;
};

/** This process's environment without the entries that begin with any of `removed` ("HOME=" for one variable,
    "XDG_" for a family of them), and with the entries `added`. */
std::vector<std::string> Environment(const std::vector<std::string>& removed, const std::vector<std::string>& added);

/** The mapped window with that title, searched through the whole tree under `parent` (a window manager puts its
    frame between the root and the program's window); 0 when there is none. The program's main window, whose title
    names the patch before the program ("Zed — Voltarium KX-4"), is found by the program's name too. */
Window WindowTitled(Display* display, Window parent, const std::string& title);

/** Settings that choose the Offline device: the program plays with no sound card or JACK server, and no set-up
    dialog opens. */
inline constexpr const char* kOfflineProcessSettings = R"({"version": "0.0.1", "midi": {},
    "audio": {"audio_device": "Offline", "audio_output": "Offline", "sampling_rate": 48000, "buffer_size": 256,
              "output_channel_index": 0}})";

void Sleep(int milliseconds);

/** Waits until `done` holds, looking every 50 ms, up to the time given; answers `done()`. */
bool WaitUntil(const std::function<bool()>& done, int milliseconds);

/** The whole text of a file; empty when it cannot be read. */
std::string ReadWhole(const std::filesystem::path& path);

} // namespace standalone_test
