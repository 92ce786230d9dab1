/*
 * Records the process-wide settings a plug-in could disturb and describes how two records differ.
 * ProcessState::Take reads them through queries that change nothing and through /proc/self, and
 * ChangesSince compares a later record with an earlier one, line by line. The locale check covers
 * only the calling thread, so both records must be taken on the same thread. ThreadsOfProcess and
 * ThisThread use the same kernel thread ids, which lets a caller pick its own threads out of the
 * list.
 */
#include "hosts/torture/process_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

extern char** environ;

namespace torture
{
namespace
{

// Builds one comparable string from the link target and both sets of flags, so a descriptor closed
// and reopened on another file shows up as a change even under the same number. readlink writes no
// terminating zero, hence the explicit length; a failed read gives "?".
std::string DescriptorText(int fd)
{
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    std::ostringstream text;
    text << (length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?") << " fdflags "
         << fcntl(fd, F_GETFD) << " flags 0x" << std::hex << fcntl(fd, F_GETFL);
    return text.str();
}

const std::pair<int, const char*> kCategories[] = {
    {LC_ALL, "LC_ALL"},
    {LC_CTYPE, "LC_CTYPE"},
    {LC_NUMERIC, "LC_NUMERIC"},
    {LC_TIME, "LC_TIME"},
    {LC_COLLATE, "LC_COLLATE"},
    {LC_MONETARY, "LC_MONETARY"},
    {LC_MESSAGES, "LC_MESSAGES"},
    {LC_PAPER, "LC_PAPER"},
    {LC_NAME, "LC_NAME"},
    {LC_ADDRESS, "LC_ADDRESS"},
    {LC_TELEPHONE, "LC_TELEPHONE"},
    {LC_MEASUREMENT, "LC_MEASUREMENT"},
    {LC_IDENTIFICATION, "LC_IDENTIFICATION"},
};

} // namespace

ProcessState ProcessState::Take()
{
    ProcessState state;
    state.signals = kx4::testing::SignalSettings::Now();
    for (const auto& [category, name] : kCategories)
    {
        // A null locale argument only queries. When the categories differ, glibc answers LC_ALL
        // with a combined string, so a change to LC_NUMERIC alone is reported under both names.
        const char* value = setlocale(category, nullptr);
        state.locale[name] = value != nullptr ? value : "(none)";
    }
    // Passing a zero locale returns the thread's current one without setting anything.
    state.threadLocale = uselocale(static_cast<locale_t>(0)) != LC_GLOBAL_LOCALE;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable)
        state.environment.emplace_back(*variable);
    // The set_difference calls in ChangesSince need both lists sorted.
    std::sort(state.environment.begin(), state.environment.end());
    char folder[PATH_MAX] = {};
    state.folder = getcwd(folder, sizeof folder) != nullptr ? folder : "(unknown)";
    {
        std::ifstream status("/proc/self/status"); // closed before the descriptors are listed
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Umask:", 0) == 0)
                state.umask = line.substr(6);
    }
    if (DIR* fds = opendir("/proc/self/fd"))
    {
        // Listing the folder opens a descriptor of its own. It is left out because it is closed
        // again before Take returns.
        const int own = dirfd(fds);
        while (const dirent* entry = readdir(fds))
        {
            if (entry->d_name[0] == '.')
                continue;
            const int fd = std::atoi(entry->d_name);
            if (fd != own)
                state.descriptors[fd] = DescriptorText(fd);
        }
        closedir(fds);
    }
    return state;
}

std::vector<std::string> ProcessState::ChangesSince(const ProcessState& before) const
{
    std::vector<std::string> changes;
    if (const std::string signalChanges = signals.ChangesFrom(before.signals); !signalChanges.empty())
        changes.push_back("signals: " + signalChanges);
    // Take fills in every category in kCategories, so locale.at finds each name from the earlier
    // record.
    for (const auto& [category, was] : before.locale)
        if (locale.at(category) != was)
            changes.push_back("locale " + category + ": " + was + " -> " + locale.at(category));
    if (threadLocale != before.threadLocale)
        changes.push_back(threadLocale ? "the thread now uses a locale of its own" : "the thread's own locale went");
    std::vector<std::string> gone;
    std::vector<std::string> added;
    // Whole "NAME=value" strings are compared, so a changed variable gives two lines: LANG=a
    // turned into LANG=b is one lost and one gained.
    std::set_difference(before.environment.begin(), before.environment.end(), environment.begin(), environment.end(),
                        std::back_inserter(gone));
    std::set_difference(environment.begin(), environment.end(), before.environment.begin(), before.environment.end(),
                        std::back_inserter(added));
    for (const std::string& variable : gone)
        changes.push_back("environment lost " + variable);
    for (const std::string& variable : added)
        changes.push_back("environment gained " + variable);
    if (folder != before.folder)
        changes.push_back("working folder: " + before.folder + " -> " + folder);
    if (umask != before.umask)
        changes.push_back("umask: " + before.umask + " -> " + umask);
    for (const auto& [fd, was] : before.descriptors)
    {
        const auto now = descriptors.find(fd);
        if (now == descriptors.end())
            changes.push_back("the host's descriptor " + std::to_string(fd) + " (" + was + ") was closed");
        else if (now->second != was)
            changes.push_back("the host's descriptor " + std::to_string(fd) + ": " + was + " -> " + now->second);
    }
    return changes;
}

std::map<int, std::string> ThreadsOfProcess()
{
    std::map<int, std::string> threads;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            // A thread that ends between the listing and this read stays in the map with an empty
            // name.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            threads[std::atoi(entry->d_name)] = name;
        }
        closedir(tasks);
    }
    return threads;
}

int ThisThread()
{
    // The kernel's id, which matches the folder names under /proc/self/task; a pthread_t would
    // not.
    return static_cast<int>(syscall(SYS_gettid));
}

} // namespace torture
