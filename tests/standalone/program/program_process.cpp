#include "program_process.h"

#include "support/child_process.h"
#include "support/tied_child.h"

#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#ifndef VOLTARIUM_STANDALONE_PROGRAM
#error "the test target must name the program in VOLTARIUM_STANDALONE_PROGRAM"
#endif

extern char** environ;

namespace standalone_test
{

ProgramProcess::ProgramProcess(const std::vector<std::string>& environment, const std::string& output, Output mode)
{
    // Tied to the test: a test ended on its time-out leaves no program running on.
    pid_ = kx4::testing::StartTiedChild({{VOLTARIUM_STANDALONE_PROGRAM}, environment, output, mode == Output::Append});
    if (pid_ <= 0)
        pid_ = -1;
}

ProgramProcess::~ProgramProcess()
{
    // Asked first, as a kill inside libjack's first client open can leave JACK's shared database locked for every
    // later JACK client of the machine; the program ends in order on SIGTERM.
    if (started() && !ended(0))
        kx4::testing::EndChild(pid_, std::chrono::seconds(10), "the program");
}

void ProgramProcess::signal(int number) const
{
    if (started() && !done_)
        kill(pid_, number);
}

bool ProgramProcess::ended(int milliseconds)
{
    // A pid that was never started is not waited for: waitpid(-1) would take any child of the test's.
    if (done_ || !started())
        return done_;
    done_ = kx4::testing::WaitForChild(pid_, std::chrono::milliseconds(milliseconds), status_);
    return done_;
}

std::vector<std::string> Environment(const std::vector<std::string>& removed, const std::vector<std::string>& added)
{
    std::vector<std::string> kept;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        bool drop = false;
        for (const std::string& start : removed)
            drop = drop || entry.rfind(start, 0) == 0;
        if (!drop)
            kept.push_back(entry);
    }
    kept.insert(kept.end(), added.begin(), added.end());
    return kept;
}

Window WindowTitled(Display* display, Window parent, const std::string& title)
{
    Window root = 0, parentOfParent = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        // The framework writes the name as UTF-8 text, which XFetchName does not read.
        XWindowAttributes attributes{};
        XTextProperty name{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            XGetWMName(display, children[i], &name) != 0 && name.value != nullptr)
        {
            const std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
            const std::string afterPatch = "\xE2\x80\x94 " + title;
            if (text == title || (text.size() > afterPatch.size() && text.ends_with(" " + afterPatch)))
                found = children[i];
            XFree(name.value);
        }
        if (found == 0)
            found = WindowTitled(display, children[i], title);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Sleep(50);
    }
    return true;
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace standalone_test
