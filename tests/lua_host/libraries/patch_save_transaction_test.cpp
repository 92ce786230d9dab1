// Saving a patch file: every system call of each kind of save failed in turn, and a crash after each; then the same
// transaction on real files, where each fault it guards against shows.

#include "lua_host/libraries/patch_save_transaction.h"
#include "lua_host/support/host_state_test.h"
#include "patch_save_calls.h"
#include "platform/os/os_error_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace patch_save_test
{
namespace
{

namespace fs = std::filesystem;
using namespace orx::patch_save;
using kx4::os::ErrorText;
using lua_host_test::TempFolder;

constexpr char kNew[] = "{\n  racks = {},\n  version = \"new\",\n}\n";

/** Everything below a folder, links not followed: "= text" for a file, "-> target" for a link, "/" for a folder. */
using Tree = std::map<std::string, std::string>;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

/** What is at the path, as a tree holds it. */
std::string ValueOf(const fs::path& path)
{
    const fs::file_status status = fs::symlink_status(path);
    return fs::is_symlink(status)        ? "-> " + fs::read_symlink(path).string()
           : fs::is_directory(status)    ? std::string("/")
           : fs::is_regular_file(status) ? "= " + Read(path)
                                         : std::string("other");
}

/** Whether the name is one a save gives the entries it makes: its text being written, or what it replaces. */
bool IsSavesName(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.rfind(".saving-", 0) == 0 || name.rfind(".replaced-", 0) == 0;
}

/** The tree below the folder; the entries of a save under its own names go to `temporaries` instead. */
Tree Snapshot(const fs::path& root, std::vector<std::string>* temporaries = nullptr)
{
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        const std::string name = entry.path().lexically_relative(root).string();
        if (IsSavesName(entry.path()) && temporaries != nullptr)
        {
            temporaries->push_back(name);
            continue;
        }
        tree[name] = ValueOf(entry.path());
    }
    return tree;
}

/** Entries as the tables write them: "a/b = text" a file, "a -> target" a link ('@' the root), "a/" a folder, and
    in a change "a gone". */
void Apply(Tree& tree, const fs::path& root, const std::string& entry)
{
    const auto split = [&](const char* sign) -> std::pair<std::string, std::string> {
        const std::size_t at = entry.find(sign);
        if (at == std::string::npos)
            return {};
        std::string value = entry.substr(at + std::strlen(sign));
        if (!value.empty() && value[0] == '@')
            value = root.string() + value.substr(1);
        return {entry.substr(0, at), value};
    };
    if (const auto [name, text] = split(" = "); !name.empty())
        tree[name] = "= " + text;
    else if (const auto [link, target] = split(" -> "); !link.empty())
        tree[link] = "-> " + target;
    else if (const auto [gone, nothing] = split(" gone"); !gone.empty())
        tree.erase(gone);
    else
        tree[entry.substr(0, entry.size() - 1)] = "/";
}

void Make(const fs::path& root, const std::vector<std::string>& entries)
{
    Tree tree;
    for (const std::string& entry : entries)
        Apply(tree, root, entry);
    for (const auto& [name, what] : tree)
    {
        const fs::path path = root / name;
        fs::create_directories(path.parent_path());
        if (what == "/")
            fs::create_directories(path);
        else if (what.rfind("-> ", 0) == 0)
            fs::create_symlink(what.substr(3), path);
        else
            Write(path, what.substr(2));
    }
}

Tree Changed(Tree tree, const fs::path& root, const std::vector<std::string>& changes)
{
    for (const std::string& change : changes)
        Apply(tree, root, change);
    return tree;
}

/** Whether each name holds what it held before or what it holds after, whole (nothing being a value too). */
bool EachNameHoldsOneOf(const Tree& now, const Tree& before, const Tree& after)
{
    std::set<std::string> names;
    for (const Tree* tree : {&before, &after, &now})
        for (const auto& [name, what] : *tree)
            names.insert(name);
    for (const std::string& name : names)
    {
        const auto value = [&](const Tree& tree) {
            const auto it = tree.find(name);
            return it == tree.end() ? std::string("(nothing)") : it->second;
        };
        if (value(now) != value(before) && value(now) != value(after))
            return false;
    }
    return true;
}

std::string Describe(const Tree& tree)
{
    std::string text;
    for (const auto& [name, what] : tree)
        text += "  " + name + " " + what.substr(0, 40) + "\n";
    return text;
}

enum class Intent
{
    save,
    saveAs,
    rename,
};

struct Scenario
{
    const char* what;
    std::vector<std::string> entries;
    Intent intent;
    std::string from, path; // below the root
    bool replacing;
    std::vector<std::string> changes; // what the save changes
    bool otherDevice = false;         // "Patches/Far" stands for another device
    bool noRenameFlags = false;
};

SaveOutcome Act(const Scenario& s, FileSystemCalls& calls, const fs::path& root)
{
    SaveTerms terms;
    terms.replacingAgreed = s.replacing;
    int error = 0;
    // What the patch's file was when it was opened: a save compares it.
    terms.identity =
        FileIdentity(SystemFileCalls(), (root / (s.intent == Intent::save ? s.path : s.from)).string(), error);
    switch (s.intent)
    {
    case Intent::save:
        return SaveInPlace(calls, (root / s.path).string(), kNew, terms);
    case Intent::saveAs:
        return SaveAs(calls, (root / s.path).string(), kNew, terms);
    case Intent::rename:
        return RenameAndSave(calls, (root / s.from).string(), (root / s.path).string(), kNew, terms);
    }
    return {};
}

/** Whether the leftover is a save's own: a part of its new text, or a link it made. */
bool IsOwn(const fs::path& root, const std::string& name, const std::vector<std::string>& log)
{
    const std::string what = ValueOf(root / name);
    if (what.rfind("-> ", 0) == 0)
        return std::find(log.begin(), log.end(), "symlinkat " + name + " " + what) != log.end();
    return what.rfind("= ", 0) == 0 && std::string(kNew).rfind(what.substr(2), 0) == 0;
}

/** Whether a path quoted in the words names the entry at `path` (as the system finds it: the words may name its
    folder another way). */
bool Names(const std::string& words, const fs::path& path)
{
    struct stat entry{};
    if (::lstat(path.c_str(), &entry) != 0)
        return false;
    for (std::size_t open = words.find('"'); open != std::string::npos;)
    {
        const std::size_t close = words.find('"', open + 1);
        if (close == std::string::npos)
            break;
        struct stat named{};
        if (::lstat(words.substr(open + 1, close - open - 1).c_str(), &named) == 0 && named.st_dev == entry.st_dev &&
            named.st_ino == entry.st_ino)
            return true;
        open = words.find('"', close + 1);
    }
    return false;
}

/** Whether the leftover holds what a name held before the save that holds what the save gives it now: the text the
    user replaced, displaced by the exchange that put the new text in its place. */
bool IsReplacedAsAsked(const fs::path& root, const std::string& name, const Tree& before, const Tree& after,
                       const Tree& now)
{
    const std::string what = ValueOf(root / name);
    for (const auto& [entry, was] : before)
        if (const auto it = after.find(entry); was == what && it != after.end() && it->second != was)
            if (const auto there = now.find(entry); there != now.end() && there->second == it->second)
                return true;
    return false;
}

/** Whether the leftover is a second name of a file that an entry of the tree still has: removing it loses nothing. */
bool IsSecondName(const fs::path& root, const std::string& name, const Tree& now)
{
    struct stat leftover{};
    if (::lstat((root / name).c_str(), &leftover) != 0 || !S_ISREG(leftover.st_mode))
        return false;
    for (const auto& [entry, what] : now)
    {
        struct stat named{};
        if (what != "/" && ::lstat((root / entry).c_str(), &named) == 0 && named.st_dev == leftover.st_dev &&
            named.st_ino == leftover.st_ino)
            return true;
    }
    return false;
}

/** The leftovers that are not accounted for, one line each: each is the save's own, or what the user replaced, or
    the outcome names it; no file of the user's is under a name that the clean-up removes, and nothing of the save's
    own under one that it keeps. */
std::string Unaccounted(const fs::path& root, const std::vector<std::string>& leftovers,
                        const std::vector<std::string>& log, const SaveOutcome& outcome, const Tree& before = {},
                        const Tree& after = {}, const Tree& now = {})
{
    std::string words = outcome.message;
    for (const std::string& warning : outcome.warnings)
        words += "\n" + warning;
    std::string unaccounted;
    for (const std::string& name : leftovers)
    {
        const bool keptByCleanUp = fs::path(name).filename().string().rfind(".replaced-", 0) == 0;
        if (IsOwn(root, name, log))
        {
            if (keptByCleanUp)
                unaccounted += "  the save's own under a name no clean-up removes: " + name + " " +
                               ValueOf(root / name).substr(0, 30) + "\n";
            continue;
        }
        if (!keptByCleanUp && (IsReplacedAsAsked(root, name, before, after, now) || IsSecondName(root, name, now)))
            continue;
        if (!keptByCleanUp)
            unaccounted += "  a file of the user's under a name the clean-up removes: " + name + " " +
                           ValueOf(root / name).substr(0, 30) + "\n";
        else if (!Names(words, root / name))
            unaccounted += "  " + name + " is not named in the outcome\n";
    }
    return unaccounted;
}

/** The entries of `before` that are neither at their names nor at a leftover that the message names. */
std::string Lost(const Tree& before, const Tree& now, const fs::path& root, const std::vector<std::string>& leftovers,
                 const std::string& message)
{
    std::string lost;
    for (const auto& [name, what] : before)
    {
        if (const auto it = now.find(name); what == "/" || (it != now.end() && it->second == what))
            continue;
        const bool said = std::any_of(leftovers.begin(), leftovers.end(), [&](const std::string& leftover) {
            return ValueOf(root / leftover) == what && Names(message, root / leftover);
        });
        if (!said)
            lost += "  " + name + " " + what.substr(0, 30) + " is neither there nor where the message says\n";
    }
    return lost;
}

/** The errors each call may meet. */
std::vector<int> ErrorsFor(const std::string& line)
{
    const std::string call = line.substr(0, line.find(' '));
    if (call == "openat")
        return line.size() > 4 && line.compare(line.size() - 4, 4, " new") == 0 ? std::vector<int>{ENOSPC, EIO, EACCES}
                                                                                : std::vector<int>{EIO, EACCES};
    if (call == "write" || call == "symlinkat" || call == "mkdirat")
        return {ENOSPC, EIO, EPERM};
    if (call == "fsync" || call == "close")
        return {EIO, ENOSPC};
    if (call == "fchmod" || call == "fchown" || call == "unlinkat")
        return {EPERM, EIO};
    if (call == "renameat2" || call == "linkat")
        return {EIO, EPERM, EXDEV, ENOSPC};
    if (call == "faccessat")
        return {EACCES, EIO};
    return {EIO};
}

/** The calls that carry the text: a save that met their failure before it committed is no save. */
bool CarriesText(const std::string& line)
{
    return line == "write" || line == "fsync file" ||
           (line.rfind("openat ", 0) == 0 && line.compare(line.size() - 4, 4, " new") == 0);
}

const std::vector<std::string> kPatches = {"Patches/Zed.llon = zed", "Patches/Other.llon = other",
                                           "Shared/Pad.llon = pad", "Patches/Shared/Pad.llon = unrelated"};

std::vector<std::string> With(std::vector<std::string> entries, const std::vector<std::string>& more)
{
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

const std::string kNewFile = std::string(" = ") + kNew;

const std::vector<Scenario> kScenarios = {
    {"save", kPatches, Intent::save, "", "Patches/Zed.llon", false, {"Patches/Zed.llon" + kNewFile}},
    {"save as a new name in a new folder",
     kPatches,
     Intent::saveAs,
     "Patches/Zed.llon",
     "Patches/Deep/Pad.llon",
     false,
     {"Patches/Deep/", "Patches/Deep/Pad.llon" + kNewFile}},
    {"save as onto an agreed file",
     kPatches,
     Intent::saveAs,
     "Patches/Zed.llon",
     "Patches/Other.llon",
     true,
     {"Patches/Other.llon" + kNewFile}},
    {"save through an absolute link",
     With(kPatches, {"Patches/Lead.llon -> @/Shared/Pad.llon"}),
     Intent::save,
     "",
     "Patches/Lead.llon",
     false,
     {"Shared/Pad.llon" + kNewFile}},
    {"save through a relative link",
     With(kPatches, {"Patches/Lead.llon -> ../Shared/Pad.llon"}),
     Intent::save,
     "",
     "Patches/Lead.llon",
     false,
     {"Shared/Pad.llon" + kNewFile}},
    {"rename",
     kPatches,
     Intent::rename,
     "Patches/Zed.llon",
     "Patches/Zen.llon",
     false,
     {"Patches/Zen.llon" + kNewFile, "Patches/Zed.llon gone"}},
    {"rename onto an agreed file",
     kPatches,
     Intent::rename,
     "Patches/Zed.llon",
     "Patches/Other.llon",
     true,
     {"Patches/Other.llon" + kNewFile, "Patches/Zed.llon gone"}},
    {"rename a relative link into a new folder",
     With(kPatches, {"Patches/Lead.llon -> ../Shared/Pad.llon"}),
     Intent::rename,
     "Patches/Lead.llon",
     "Patches/Folder/Lead.llon",
     false,
     {"Shared/Pad.llon" + kNewFile, "Patches/Folder/", "Patches/Folder/Lead.llon -> ../../Shared/Pad.llon",
      "Patches/Lead.llon gone"}},
    {"rename an absolute link into a new folder",
     With(kPatches, {"Patches/Lead.llon -> @/Shared/Pad.llon"}),
     Intent::rename,
     "Patches/Lead.llon",
     "Patches/Folder/Lead.llon",
     false,
     {"Shared/Pad.llon" + kNewFile, "Patches/Folder/", "Patches/Folder/Lead.llon -> @/Shared/Pad.llon",
      "Patches/Lead.llon gone"}},
    {"rename a relative link onto an agreed file",
     With(kPatches, {"Patches/Lead.llon -> ../Shared/Pad.llon"}),
     Intent::rename,
     "Patches/Lead.llon",
     "Patches/Other.llon",
     true,
     {"Shared/Pad.llon" + kNewFile, "Patches/Other.llon -> ../Shared/Pad.llon", "Patches/Lead.llon gone"}},
    {"rename across devices",
     With(kPatches, {"Patches/Far/"}),
     Intent::rename,
     "Patches/Zed.llon",
     "Patches/Far/Zed.llon",
     false,
     {"Patches/Far/Zed.llon" + kNewFile, "Patches/Zed.llon gone"},
     true},
    {"rename a relative link across devices",
     With(kPatches, {"Patches/Far/", "Patches/Lead.llon -> ../Shared/Pad.llon"}),
     Intent::rename,
     "Patches/Lead.llon",
     "Patches/Far/Lead.llon",
     false,
     {"Shared/Pad.llon" + kNewFile, "Patches/Far/Lead.llon -> ../../Shared/Pad.llon", "Patches/Lead.llon gone"},
     true},
    {"rename where renameat2 knows no flags",
     kPatches,
     Intent::rename,
     "Patches/Zed.llon",
     "Patches/Zen.llon",
     false,
     {"Patches/Zen.llon" + kNewFile, "Patches/Zed.llon gone"},
     false,
     true},
    {"rename a link onto an agreed file where renameat2 knows no flags",
     With(kPatches, {"Patches/Lead.llon -> ../Shared/Pad.llon"}),
     Intent::rename,
     "Patches/Lead.llon",
     "Patches/Other.llon",
     true,
     {"Shared/Pad.llon" + kNewFile, "Patches/Other.llon -> ../Shared/Pad.llon", "Patches/Lead.llon gone"},
     false,
     true},
};

/** A scenario's folder, laid out anew for each run. */
class Stage
{
public:
    explicit Stage(const Scenario& scenario) : scenario_(scenario) { reset(); }

    const fs::path& root() const { return folder_.root(); }

    void reset()
    {
        for (const auto& entry : fs::directory_iterator(root()))
            fs::remove_all(entry.path());
        Make(root(), scenario_.entries);
    }

    WatchedCalls calls() const
    {
        WatchedCalls calls(root().string());
        calls.noRenameFlags = scenario_.noRenameFlags;
        if (scenario_.otherDevice)
            calls.otherDevice = (root() / "Patches/Far").string();
        return calls;
    }

private:
    const Scenario& scenario_;
    TempFolder folder_;
};

/** A scenario saved once with no fault, the measure for each row of a table: the tree before and after the save,
    and the calls it made, one of which each row fails. */
struct CleanSave
{
    Tree before;
    SaveOutcome outcome;
    Tree after;
    std::vector<std::string> log;
};

CleanSave SaveWithoutAFault(Stage& stage, const Scenario& scenario)
{
    CleanSave run;
    run.before = Snapshot(stage.root());
    WatchedCalls clean = stage.calls();
    run.outcome = Act(scenario, clean, stage.root());
    run.after = Snapshot(stage.root());
    run.log = clean.log;
    return run;
}

// Every call of each kind of save fails in turn, with each error that call can meet. A save that fails leaves every
// name as it was (its folders made removed again); one that goes on despite the failure (a mode that cannot be
// set, a folder that cannot be flushed, an old name that cannot be removed once the new one holds the text) leaves
// every name as a save does. No temporary file is left; a failed save says why in words with the system's text.
TEST(PatchSaveTransaction, EveryFailureOfEveryCallLeavesEachNameWholeAndSaysWhy)
{
    std::size_t rows = 0, calls = 0;
    std::string sizes;
    for (const Scenario& scenario : kScenarios)
    {
        Stage stage(scenario);
        const CleanSave clean = SaveWithoutAFault(stage, scenario);
        ASSERT_TRUE(clean.outcome.saved()) << scenario.what << ": " << clean.outcome.message;
        EXPECT_TRUE(clean.outcome.warnings.empty()) << scenario.what << ": " << clean.outcome.warnings[0];
        const Tree& before = clean.before;
        const Tree& after = clean.after;
        ASSERT_EQ(after, Changed(before, stage.root(), scenario.changes)) << scenario.what << ":\n" << Describe(after);
        const std::vector<std::string>& log = clean.log;
        std::size_t lastRename = 0;
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind("renameat2 ", 0) == 0 || log[i].rfind("linkat ", 0) == 0)
                lastRename = i;
        calls += log.size();
        sizes += "\n  " + std::to_string(log.size()) + " calls: " + scenario.what;

        for (std::size_t i = 0; i < log.size(); ++i)
            for (const int error : ErrorsFor(log[i]))
            {
                ++rows;
                stage.reset();
                WatchedCalls faulty = stage.calls();
                faulty.failAt = i;
                faulty.failWith = error;
                const SaveOutcome outcome = Act(scenario, faulty, stage.root());
                const std::string row = std::string(scenario.what) + ", " + log[i] + " failing with " +
                                        std::strerror(error) + ": " + outcome.message;
                std::vector<std::string> temporaries;
                const Tree now = Snapshot(stage.root(), &temporaries);
                if (outcome.saved() && i > lastRename && now != after)
                {
                    // What comes after the commit is tidying up: an old name it could not remove keeps its old
                    // text, and the terminal hears of it.
                    EXPECT_TRUE(EachNameHoldsOneOf(now, before, after)) << row << "\n" << Describe(now);
                    EXPECT_FALSE(outcome.warnings.empty()) << row;
                }
                else
                {
                    EXPECT_EQ(now, outcome.saved() ? after : before) << row << "\n" << Describe(now);
                }
                EXPECT_EQ(temporaries, std::vector<std::string>{}) << row;
                if (!outcome.saved())
                {
                    EXPECT_NE(outcome.message, "") << row;
                    if (outcome.refusal == SaveRefusal::failed)
                    {
                        EXPECT_NE(outcome.message.find(ErrorText(error)), std::string::npos) << row;
                    }
                }
                if (i < lastRename && CarriesText(log[i]))
                {
                    EXPECT_FALSE(outcome.saved()) << row;
                }
                else if (outcome.saved() && i < lastRename)
                {
                    // Only what leaves the file private (its mode, its group, a file mask that cannot be read) or
                    // skips the clearing of leftovers.
                    EXPECT_TRUE(log[i].rfind("fchmod", 0) == 0 || log[i].rfind("fchown", 0) == 0 || log[i] == "umask" ||
                                log[i].rfind("readFolder", 0) == 0)
                        << row << ": saved after a failure before its commit";
                    if (log[i].rfind("fchmod", 0) == 0)
                    {
                        EXPECT_EQ(outcome.warnings.size(), 1u) << row;
                    }
                }
            }
    }
    std::cout << "fault table: " << kScenarios.size() << " kinds of save, " << calls << " calls, " << rows
              << " rows (each call with each error it can meet):" << sizes << std::endl;
}

// A crash after each call of each kind of save: every name holds what it held before or what the save gives it,
// whole. What else is left is the save's own (a part of its text, a link it made), or the outcome the save came to
// as every call failed names it; no file of the user's is under a name that a later save's clean-up removes.
TEST(PatchSaveTransaction, ACrashAfterAnyCallLeavesEachNameWithItsOldOrItsNewText)
{
    std::size_t rows = 0;
    for (const Scenario& scenario : kScenarios)
    {
        Stage stage(scenario);
        const CleanSave clean = SaveWithoutAFault(stage, scenario);
        ASSERT_TRUE(clean.outcome.saved()) << scenario.what << ": " << clean.outcome.message;
        const Tree& before = clean.before;
        const Tree& after = clean.after;
        for (std::size_t crash = 0; crash <= clean.log.size(); ++crash)
        {
            ++rows;
            stage.reset();
            WatchedCalls crashing = stage.calls();
            crashing.crashAt = crash;
            const SaveOutcome outcome = Act(scenario, crashing, stage.root());
            std::vector<std::string> temporaries;
            const Tree now = Snapshot(stage.root(), &temporaries);
            const std::string row =
                std::string(scenario.what) + ", crash at " + (crash < clean.log.size() ? clean.log[crash] : "the end");
            EXPECT_TRUE(EachNameHoldsOneOf(now, before, after)) << row << "\n" << Describe(now);
            EXPECT_EQ(Unaccounted(stage.root(), temporaries, crashing.log, outcome, before, after, now), "") << row;
        }
    }
    std::cout << "crash table: " << rows << " rows" << std::endl;
}

// The fault table a second way: a call fails, and so does every call after it (a disk gone bad), so that taking the
// save back fails too. A save that is not made loses no text: each name holds its old text, or the message says where
// it lies now, under a name that a later save's clean-up keeps; every other leftover is the save's own. Where the
// outcome says that every file is as it was, every name is.
TEST(PatchSaveTransaction, APersistentFaultLosesNoFileAndSaysWhereADisplacedOneLies)
{
    std::size_t rows = 0, displacing = 0;
    for (const Scenario& scenario : kScenarios)
    {
        Stage stage(scenario);
        const CleanSave clean = SaveWithoutAFault(stage, scenario);
        ASSERT_TRUE(clean.outcome.saved()) << scenario.what << ": " << clean.outcome.message;
        const Tree& before = clean.before;
        const Tree& after = clean.after;
        for (std::size_t i = 0; i < clean.log.size(); ++i)
            for (const int error : ErrorsFor(clean.log[i]))
            {
                ++rows;
                stage.reset();
                WatchedCalls faulty = stage.calls();
                faulty.failFrom = i;
                faulty.failWith = error;
                const SaveOutcome outcome = Act(scenario, faulty, stage.root());
                const std::string row = std::string(scenario.what) + ", " + clean.log[i] +
                                        " and all after it failing with " + std::strerror(error) + ": " +
                                        outcome.message;
                std::vector<std::string> leftovers;
                const Tree now = Snapshot(stage.root(), &leftovers);
                EXPECT_TRUE(EachNameHoldsOneOf(now, before, after)) << row << "\n" << Describe(now);
                EXPECT_EQ(Unaccounted(stage.root(), leftovers, faulty.log, outcome, before, after, now), "") << row;
                if (!outcome.saved())
                {
                    EXPECT_EQ(Lost(before, now, stage.root(), leftovers, outcome.message), "") << row;
                }
                if (!outcome.saved() && outcome.asItWas)
                {
                    EXPECT_EQ(now, before) << row << "\n" << Describe(now);
                }

                // A later save into the folder of each leftover keeps every one that is not the save's own.
                std::map<std::string, std::string> kept;
                std::set<fs::path> folders;
                for (const std::string& name : leftovers)
                {
                    const fs::path path = stage.root() / name;
                    const struct timespec old[2] = {{std::time(nullptr) - 3 * 24 * 3600, 0},
                                                    {std::time(nullptr) - 3 * 24 * 3600, 0}};
                    ::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
                    if (IsOwn(stage.root(), name, faulty.log))
                        continue;
                    folders.insert(path.parent_path());
                    // What the user replaced, or a second name of a file that keeps its own, may go.
                    if (!IsReplacedAsAsked(stage.root(), name, before, after, now) &&
                        !IsSecondName(stage.root(), name, now))
                        kept[name] = ValueOf(path);
                }
                displacing += folders.empty() ? 0 : 1;
                for (const fs::path& folder : folders)
                {
                    WatchedCalls later(stage.root().string());
                    EXPECT_TRUE(SaveAs(later, (folder / "Later.llon").string(), "later", {}).saved()) << row;
                }
                for (const auto& [name, what] : kept)
                    EXPECT_EQ(ValueOf(stage.root() / name), what) << row << ": " << name << " after a later save";
            }
    }
    std::cout << "persistent fault table: " << rows << " rows (each call failing, and every call after it), "
              << displacing << " of them leaving a file the save displaced or replaced" << std::endl;
    EXPECT_GT(displacing, 0u) << "no row displaces a file: the later saves show nothing";
}

class PatchSaveOnRealFiles : public lua_host_test::HostStateTest
{
protected:
    fs::path root() const { return folder_.root(); }
    std::string at(const std::string& name) const { return (root() / name).string(); }

    /** A Lua string literal of the bytes. */
    static std::string Quoted(const std::string& bytes)
    {
        std::string quoted = "'";
        for (const char c : bytes)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03d", static_cast<unsigned char>(c));
            quoted += std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == ' '
                          ? std::string(1, c)
                          : escaped;
        }
        return quoted + "'";
    }

    TempFolder folder_;
};

// A link renamed into another folder still leads to the file it led to: its relative target is written anew for
// its new folder. That file gets the new text; a patch that the old target would name from the new folder stays as
// it was, and no folder is made where the old target would climb to.
TEST_F(PatchSaveOnRealFiles, ARenamedRelativeLinkLeadsToTheFileItLedTo)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> entries;
        std::string from, to;
        std::vector<std::string> changes;
    };
    const std::vector<Case> cases = {
        {"into a sub-folder",
         {"a/Patches/Lead.llon -> ../Shared/Pad.llon", "a/Shared/Pad.llon = linked",
          "a/Patches/Shared/Pad.llon = unrelated"},
         "a/Patches/Lead.llon",
         "a/Patches/Folder/Lead.llon",
         {"a/Shared/Pad.llon = NEW", "a/Patches/Folder/", "a/Patches/Folder/Lead.llon -> ../../Shared/Pad.llon",
          "a/Patches/Lead.llon gone"}},
        {"out of a sub-folder, where the old target climbs past the folders there are",
         {"a/Patches/Deep/Lead.llon -> ../../Shared/Pad.llon", "a/Shared/Pad.llon = linked"},
         "a/Patches/Deep/Lead.llon",
         "a/Patches/Lead.llon",
         {"a/Shared/Pad.llon = NEW", "a/Patches/Lead.llon -> ../Shared/Pad.llon", "a/Patches/Deep/Lead.llon gone"}},
        {"where the old target's \"..\" follows a linked folder, as the system takes it",
         {"a/Patches/Lead.llon -> Sub/../Pad.llon", "a/Patches/Sub -> ../Shared/Deep", "a/Shared/Deep/",
          "a/Shared/Pad.llon = linked", "a/Patches/Pad.llon = unrelated"},
         "a/Patches/Lead.llon",
         "a/Patches/Folder/Lead.llon",
         {"a/Shared/Pad.llon = NEW", "a/Patches/Folder/", "a/Patches/Folder/Lead.llon -> ../../Shared/Pad.llon",
          "a/Patches/Lead.llon gone"}},
    };
    for (const Case& c : cases)
    {
        for (const auto& entry : fs::directory_iterator(root()))
            fs::remove_all(entry.path());
        Make(root(), c.entries);
        const Tree before = Snapshot(root());
        EXPECT_EQ(run("outcome = orx.savePatch{ intent = 'renameAndSave', from = " + Quoted(at(c.from)) +
                      ", path = " + Quoted(at(c.to)) + ", text = 'NEW' }"),
                  "");
        EXPECT_EQ(eval("outcome.saved and outcome.path"), at(c.to)) << c.what << ": " << eval("outcome.message");
        EXPECT_EQ(Snapshot(root()), Changed(before, root(), c.changes)) << c.what << ":\n"
                                                                        << Describe(Snapshot(root()));
    }
}

// The temporary file is made private (0600) and only then given the old file's mode; a new patch file gets the
// mode the user's file mask gives. Where the group cannot be kept, its bits are cleared rather than handed to the
// user's own group; a file system that refuses to set the mode leaves the file private, with a line on the terminal,
// and the patch saved.
TEST_F(PatchSaveOnRealFiles, TheNewFileIsPrivateUntilItHasItsModeAndNeverWidensToAnotherGroup)
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct Case
    {
        const char* what;
        std::optional<fs::perms> old; // none: a new file
        const char* failing;          // the call refused, with EPERM
        mode_t after;
        std::size_t warnings;
    };
    for (const Case& c :
         {Case{"a shared patch", fs::perms(0644), "", 0644, 0}, Case{"a private patch", fs::perms(0600), "", 0600, 0},
          Case{"a new patch", std::nullopt, "", static_cast<mode_t>(0666 & ~mask), 0},
          Case{"a group's patch, its group kept", fs::perms(0660), "", 0660, 0},
          Case{"a group's patch, its group refused", fs::perms(0664), "fchown", 0604, 0},
          Case{"a group's private patch, its group refused", fs::perms(0640), "fchown", 0600, 0},
          Case{"a shared patch where the mode cannot be set", fs::perms(0644), "fchmod", 0600, 1}})
    {
        const std::string path = at("Patches/Zed.llon");
        fs::remove_all(root() / "Patches");
        fs::create_directories(root() / "Patches");
        // The old file's group: another one where the test may give it one (a privileged user may).
        const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
        if (c.old)
        {
            Write(path, "old");
            ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
            fs::permissions(path, *c.old);
        }
        WatchedCalls calls(root().string());
        calls.failFirst = c.failing;
        calls.failWith = EPERM;
        const SaveOutcome outcome = c.old ? SaveInPlace(calls, path, kNew, {}) : SaveAs(calls, path, kNew, {});
        ASSERT_TRUE(outcome.saved()) << c.what << ": " << outcome.message;
        ASSERT_EQ(calls.createdModes.size(), 1u) << c.what;
        EXPECT_EQ(calls.createdModes[0], 0600u) << c.what;
        struct stat info{};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after) << c.what;
        EXPECT_EQ(info.st_gid, c.old && std::string(c.failing) != "fchown" ? group : ::getegid()) << c.what;
        EXPECT_EQ(outcome.warnings.size(), c.warnings) << c.what;
        EXPECT_EQ(Read(path), kNew) << c.what;
    }
}

// Leftovers of a save that was stopped are removed from the folder a save writes into once they are a day old:
// only names of our own pattern, plain files (or links) the user owns. A fresh one may be another save's, still
// being written; a ".replaced-" one may hold a file a save displaced, and stays.
TEST_F(PatchSaveOnRealFiles, ATemporaryFileLeftOverForADayIsRemovedAndNothingElse)
{
    Make(root(),
         {"Patches/Zed.llon = zed", "Patches/.saving-aaaaaaaaaaaa = stale", "Patches/.saving-bbbbbbbbbbbb = fresh",
          "Patches/.saving-old = not ours", "Patches/.saving-cccccccccccc/", "Patches/.saving-dddddddddddd -> Zed.llon",
          "Patches/.saving-eeeeeeeeeeee = another user's", "Shared/.saving-ffffffffffff = elsewhere",
          "Patches/.replaced-gggggggggggg = displaced"});
    const auto age = [&](const std::string& name) {
        const struct timespec times[2] = {{std::time(nullptr) - 2 * 24 * 3600, 0},
                                          {std::time(nullptr) - 2 * 24 * 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
    };
    for (const char* name :
         {"Patches/.saving-aaaaaaaaaaaa", "Patches/.saving-old", "Patches/.saving-cccccccccccc",
          "Patches/.saving-dddddddddddd", "Patches/.saving-eeeeeeeeeeee", "Shared/.saving-ffffffffffff",
          "Patches/.replaced-gggggggggggg"})
        age(name);
    const bool privileged = ::geteuid() == 0;
    if (privileged)
    {
        ASSERT_EQ(::lchown(at("Patches/.saving-eeeeeeeeeeee").c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(SaveInPlace(SystemFileCalls(), at("Patches/Zed.llon"), kNew, {}).saved());
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("Patches/.saving-aaaaaaaaaaaa"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("Patches/.saving-dddddddddddd"))));
    EXPECT_EQ(fs::exists(at("Patches/.saving-eeeeeeeeeeee")), privileged);
    for (const char* kept : {"Patches/.saving-bbbbbbbbbbbb", "Patches/.saving-old", "Patches/.saving-cccccccccccc",
                             "Shared/.saving-ffffffffffff", "Patches/.replaced-gggggggggggg"})
        EXPECT_TRUE(fs::exists(at(kept))) << kept;
}

// A file another program changed since the patch was opened (its identity: device, inode, size and modification
// time) is not replaced unasked; agreed, it is. One that is gone since is written anew. Save As onto the patch's own
// file asks nothing while it is unchanged.
TEST_F(PatchSaveOnRealFiles, AFileAnotherProgramChangedIsNotReplacedUnasked)
{
    Make(root(), {"Patches/Zed.llon = zed", "Patches/Other.llon = other"});
    const std::string zed = at("Patches/Zed.llon");
    int error = 0;
    SaveTerms terms;
    terms.identity = FileIdentity(SystemFileCalls(), zed, error);
    ASSERT_TRUE(terms.identity.has_value());
    EXPECT_TRUE(SaveAs(SystemFileCalls(), zed, "own", terms).saved());
    terms.identity = FileIdentity(SystemFileCalls(), zed, error);

    Write(zed, "another program's longer text");
    SaveOutcome outcome = SaveInPlace(SystemFileCalls(), zed, kNew, terms);
    EXPECT_EQ(outcome.refusal, SaveRefusal::changed);
    EXPECT_EQ(outcome.message, "The patch file \"Zed.llon\" was changed by another program since it was opened.");
    EXPECT_EQ(SaveAs(SystemFileCalls(), zed, kNew, terms).refusal, SaveRefusal::changed);
    EXPECT_EQ(RenameAndSave(SystemFileCalls(), zed, at("Patches/Zen.llon"), kNew, terms).refusal, SaveRefusal::changed);
    EXPECT_EQ(Read(zed), "another program's longer text");
    EXPECT_FALSE(fs::exists(at("Patches/Zen.llon")));

    terms.changedAgreed = true;
    outcome = SaveInPlace(SystemFileCalls(), zed, kNew, terms);
    ASSERT_TRUE(outcome.saved());
    EXPECT_EQ(Read(zed), kNew);
    EXPECT_EQ(outcome.identity, FileIdentity(SystemFileCalls(), zed, error));

    terms = {};
    terms.identity = outcome.identity;
    fs::remove(zed);
    EXPECT_TRUE(SaveInPlace(SystemFileCalls(), zed, "again", terms).saved());
    EXPECT_EQ(Read(zed), "again");
}

// Another program that writes the patch's file after the save's last look at it and before its rename keeps its
// text, whether it writes in place or saves by a rename of its own: the save exchanges its file with the one there,
// finds that the file it displaced is not the one it looked at, exchanges them back and asks as for any changed file.
TEST_F(PatchSaveOnRealFiles, AChangeJustBeforeTheRenameIsNotOverwritten)
{
    struct Case
    {
        const char* what;
        std::string from, path, file; // the patch's entry, the name it is saved under, the file that is written
    };
    const std::vector<Case> cases = {
        {"save", "Patches/Zed.llon", "Patches/Zed.llon", "Patches/Zed.llon"},
        {"rename a link", "Patches/Lead.llon", "Patches/Folder/Lead.llon", "Shared/Pad.llon"},
    };
    for (const Case& c : cases)
        for (const bool byRename : {false, true})
        {
            const std::string what = std::string(c.what) + (byRename ? ", changed by a rename" : ", changed in place");
            for (const auto& entry : fs::directory_iterator(root()))
                fs::remove_all(entry.path());
            Make(root(),
                 {"Patches/Zed.llon = zed", "Patches/Lead.llon -> ../Shared/Pad.llon", "Shared/Pad.llon = pad"});
            int error = 0;
            SaveTerms terms;
            terms.identity = FileIdentity(SystemFileCalls(), at(c.from), error);
            const std::string theirs = "another program's text";
            bool changed = false;
            WatchedCalls calls(root().string());
            calls.before = [&](const std::string& line) {
                if (changed || line.rfind("renameat2 ", 0) != 0 || line.find("> " + c.file) == std::string::npos)
                    return;
                changed = true;
                if (byRename)
                {
                    Write(at("theirs"), theirs);
                    fs::rename(at("theirs"), at(c.file));
                }
                else
                    Write(at(c.file), theirs);
            };
            const SaveOutcome outcome = c.from == c.path ? SaveInPlace(calls, at(c.path), kNew, terms)
                                                         : RenameAndSave(calls, at(c.from), at(c.path), kNew, terms);
            ASSERT_TRUE(changed) << what;
            EXPECT_EQ(outcome.refusal, SaveRefusal::changed) << what << ": " << outcome.message;
            std::vector<std::string> leftovers;
            EXPECT_EQ(Snapshot(root(), &leftovers),
                      Tree({{"Patches", "/"},
                            {"Patches/Zed.llon", c.file == "Patches/Zed.llon" ? "= " + theirs : "= zed"},
                            {"Patches/Lead.llon", "-> ../Shared/Pad.llon"},
                            {"Shared", "/"},
                            {"Shared/Pad.llon", c.file == "Shared/Pad.llon" ? "= " + theirs : "= pad"}}))
                << what;
            EXPECT_EQ(leftovers, std::vector<std::string>{}) << what;
        }
}

// At the new name of a rename or a Save As, anything but a patch file is refused in words and stays: a folder, a
// link to nothing, a named pipe, a socket, a link to a device or a folder. A patch file there is asked about first.
TEST_F(PatchSaveOnRealFiles, AnythingButAPatchFileAtTheNewNameIsRefusedAndStays)
{
    const std::string other = at("Patches/Other.llon");
    const auto socketAt = [](const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    };
    struct Case
    {
        const char* what;
        std::function<bool()> make;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a folder", [&] { return fs::create_directory(other); }, "A folder named \"Other.llon\""},
        {"a link to nothing", [&] { return ::symlink("Gone.llon", other.c_str()) == 0; }, "A link to nothing"},
        {"a named pipe", [&] { return ::mkfifo(other.c_str(), 0644) == 0; }, "A named pipe"},
        {"a socket", [&] { return other.size() < sizeof(sockaddr_un::sun_path) && socketAt(other); }, "A socket"},
        {"a link to a device", [&] { return ::symlink("/dev/null", other.c_str()) == 0; }, "A link to a device"},
        {"a link to a folder", [&] { return ::symlink("..", other.c_str()) == 0; }, "A link to a folder"},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(root() / "Patches");
        Make(root(), {"Patches/Zed.llon = zed"});
        ASSERT_TRUE(c.make()) << c.what;
        const Tree before = Snapshot(root());
        SaveTerms agreed;
        agreed.replacingAgreed = true;
        for (const SaveOutcome& outcome :
             {RenameAndSave(SystemFileCalls(), at("Patches/Zed.llon"), other, kNew, {}),
              RenameAndSave(SystemFileCalls(), at("Patches/Zed.llon"), other, kNew, agreed),
              SaveAs(SystemFileCalls(), other, kNew, agreed)})
        {
            EXPECT_EQ(outcome.refusal, SaveRefusal::notAFile) << c.what;
            EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << c.what << ": " << outcome.message;
        }
        EXPECT_EQ(Snapshot(root()), before) << c.what;
    }
    fs::remove_all(root() / "Patches");
    Make(root(), {"Patches/Zed.llon = zed", "Patches/Other.llon = other"});
    EXPECT_EQ(RenameAndSave(SystemFileCalls(), at("Patches/Zed.llon"), other, kNew, {}).refusal, SaveRefusal::exists);
    EXPECT_EQ(SaveAs(SystemFileCalls(), other, kNew, {}).message, "A patch file \"Other.llon\" already exists.");
}

// A file that appears at the new name between the look and the rename (another program saving there) is kept:
// nothing asked, the rename does not replace, on a file system with renameat2's flags and on one without.
TEST_F(PatchSaveOnRealFiles, AFileThatAppearsAtTheNewNameMeanwhileIsKept)
{
    for (const bool noFlags : {false, true})
    {
        fs::remove_all(root() / "Patches");
        Make(root(), {"Patches/Zed.llon = zed"});
        WatchedCalls calls(root().string());
        calls.noRenameFlags = noFlags;
        calls.before = [&](const std::string& line) {
            if ((line.rfind("renameat2 ", 0) == 0 || line.rfind("linkat ", 0) == 0) &&
                line.find("> Patches/Other.llon") != std::string::npos && !fs::exists(at("Patches/Other.llon")))
                Write(at("Patches/Other.llon"), "another program's");
        };
        const SaveOutcome outcome = RenameAndSave(calls, at("Patches/Zed.llon"), at("Patches/Other.llon"), kNew, {});
        EXPECT_EQ(outcome.refusal, SaveRefusal::exists) << noFlags;
        EXPECT_EQ(
            Snapshot(root()),
            Tree({{"Patches", "/"}, {"Patches/Other.llon", "= another program's"}, {"Patches/Zed.llon", "= zed"}}))
            << noFlags;
    }
}

/** Runs `body` in a child process that has a small file system of its own (tmpfs, `size`) mounted at `folder`, in a
    mount namespace of its own that nothing outside sees. The body's answer: "" when all held, else what did not;
    none, and why in `why`, where no file system can be mounted here. */
std::optional<std::string> WithFileSystemOfItsOwn(const std::string& folder, const std::string& size,
                                                  const std::function<std::string()>& body, std::string& why)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return why = "no pipe", std::nullopt;
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        const auto answer = [&](const std::string& text) {
            const ssize_t ignored = ::write(channel[1], text.data(), text.size());
            (void)ignored;
            ::_exit(0);
        };
        const auto put = [](const char* file, const std::string& text) { std::ofstream(file) << text; };
        if (user != 0)
        {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                answer(std::string("\1unshare: ") + std::strerror(errno));
            put("/proc/self/setgroups", "deny");
            put("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1");
            put("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1");
        }
        else if (::unshare(CLONE_NEWNS) != 0)
            answer(std::string("\1unshare: ") + std::strerror(errno));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            answer(std::string("\1mount: ") + std::strerror(errno));
        answer(body());
    }
    ::close(channel[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "the child ended without an answer";
    if (!text.empty() && text[0] == '\1')
        return why = text.substr(1), std::nullopt;
    return text;
}

/** "" when the two are equal, else what each is. */
std::string Differs(const std::string& what, const std::string& is, const std::string& should)
{
    return is == should ? "" : what + " is \"" + is.substr(0, 80) + "\", not \"" + should.substr(0, 80) + "\"\n";
}

// On a full small file system (64 KB) a save of a larger patch fails and says so; a rename onto an agreed file that
// fails so keeps both names with their old text, and nothing of the save is left.
TEST_F(PatchSaveOnRealFiles, OnAFullFileSystemAFailedSaveKeepsEveryName)
{
    fs::create_directories(root() / "Patches");
    const std::string big(100 * 1024, 'x');
    std::string why;
    const auto answer = WithFileSystemOfItsOwn(
        at("Patches"), "64k",
        [&] {
            Write(at("Patches/Zed.llon"), "zed");
            Write(at("Patches/Other.llon"), "other");
            SaveTerms agreed;
            agreed.replacingAgreed = true;
            std::string failures;
            for (const SaveOutcome& outcome :
                 {SaveInPlace(SystemFileCalls(), at("Patches/Zed.llon"), big, {}),
                  RenameAndSave(SystemFileCalls(), at("Patches/Zed.llon"), at("Patches/Other.llon"), big, agreed)})
                failures +=
                    Differs("the message", outcome.message,
                            "The patch could not be saved to \"" + outcome.path + "\": No space left on device");
            failures += Differs("Zed", Read(at("Patches/Zed.llon")), "zed");
            failures += Differs("Other", Read(at("Patches/Other.llon")), "other");
            for (const auto& entry : fs::directory_iterator(root() / "Patches"))
                if (entry.path().filename() != "Zed.llon" && entry.path().filename() != "Other.llon")
                    failures += entry.path().string() + " is left\n";
            return failures;
        },
        why);
    if (!answer)
        GTEST_SKIP() << "no file system of its own can be mounted here (" << why
                     << "): the fault table fails the calls with ENOSPC instead";
    EXPECT_EQ(*answer, "");
}

// A rename into a folder on another device (where rename(2) cannot go) writes the patch there and removes the old
// file; a link renamed there leads to the file it led to.
TEST_F(PatchSaveOnRealFiles, ARenameOntoAnotherDeviceWritesThereAndRemovesTheOld)
{
    Make(root(), {"Patches/Zed.llon = zed", "Patches/Lead.llon -> ../Shared/Pad.llon", "Shared/Pad.llon = pad",
                  "Patches/Far/"});
    std::string why;
    const auto answer = WithFileSystemOfItsOwn(
        at("Patches/Far"), "1m",
        [&] {
            std::string failures;
            if (::rename(at("Patches/Zed.llon").c_str(), at("Patches/Far/Zed.llon").c_str()) == 0 || errno != EXDEV)
                return std::string("Far is no other device\n");
            for (const SaveOutcome& outcome :
                 {RenameAndSave(SystemFileCalls(), at("Patches/Zed.llon"), at("Patches/Far/Zed.llon"), "new zed", {}),
                  RenameAndSave(SystemFileCalls(), at("Patches/Lead.llon"), at("Patches/Far/Lead.llon"), "new pad",
                                {})})
                failures += Differs("the message", outcome.message, "");
            failures += Differs("Far/Zed", Read(at("Patches/Far/Zed.llon")), "new zed");
            failures += Differs("Pad", Read(at("Shared/Pad.llon")), "new pad");
            failures += Differs("Far/Lead's target", fs::read_symlink(at("Patches/Far/Lead.llon")).string(),
                                "../../Shared/Pad.llon");
            failures += fs::exists(fs::symlink_status(at("Patches/Zed.llon"))) ? "Zed is left\n" : "";
            failures += fs::exists(fs::symlink_status(at("Patches/Lead.llon"))) ? "Lead is left\n" : "";
            return failures;
        },
        why);
    if (!answer)
        GTEST_SKIP() << "no file system of its own can be mounted here (" << why
                     << "): the fault table has renames and links across devices fail with EXDEV instead";
    EXPECT_EQ(*answer, "");
}

// Where the file mask cannot be read (no /proc), a new patch file is private (0600): never wider than the mask could
// have made it. Through the seam, and with /proc hidden where a mount namespace can be had.
TEST_F(PatchSaveOnRealFiles, ANewFileIsPrivateWhereTheFileMaskCannotBeRead)
{
    fs::create_directories(root() / "Patches");
    const mode_t mask = ::umask(022);
    WatchedCalls calls(root().string());
    calls.failFirst = "umask";
    calls.failWith = ENOENT;
    const SaveOutcome outcome = SaveAs(calls, at("Patches/Seam.llon"), kNew, {});
    ::umask(mask);
    ASSERT_TRUE(outcome.saved()) << outcome.message;
    EXPECT_EQ(fs::status(at("Patches/Seam.llon")).permissions(), fs::perms(0600));

    std::string why;
    const auto answer = WithFileSystemOfItsOwn(
        "/proc", "64k",
        [&] {
            ::umask(077);
            const SaveOutcome outcome = SaveAs(SystemFileCalls(), at("Patches/New.llon"), kNew, {});
            struct stat info{};
            ::stat(at("Patches/New.llon").c_str(), &info);
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
            return Differs("the message", outcome.message, "") + Differs("the mode", mode, "0600");
        },
        why);
    if (!answer)
        GTEST_SKIP() << "no /proc can be hidden here (" << why << ")";
    EXPECT_EQ(*answer, "");
}

// A link whose file lies in a folder that is not there (a drive not mounted) makes no folder: the save says the file
// cannot be reached. A link to nothing in a folder that is there is written anew.
TEST_F(PatchSaveOnRealFiles, ALinkIntoAFolderThatIsNotThereMakesNoFolder)
{
    Make(root(), {"Patches/Lead.llon -> ../Drive/Sub/Pad.llon", "Patches/Pad.llon -> ../Shared/Pad.llon", "Shared/"});
    const Tree before = Snapshot(root());
    for (const SaveOutcome& outcome :
         {SaveInPlace(SystemFileCalls(), at("Patches/Lead.llon"), kNew, {}),
          RenameAndSave(SystemFileCalls(), at("Patches/Lead.llon"), at("Patches/Folder/Lead.llon"), kNew, {})})
    {
        EXPECT_EQ(outcome.refusal, SaveRefusal::unreachable);
        EXPECT_EQ(outcome.message, "The file the link \"" + at("Patches/Lead.llon") +
                                       "\" leads to cannot be reached: the folder \"" + at("Patches/../Drive/Sub") +
                                       "\" is not there.");
    }
    EXPECT_EQ(Snapshot(root()), before);
    EXPECT_TRUE(SaveInPlace(SystemFileCalls(), at("Patches/Pad.llon"), kNew, {}).saved());
    EXPECT_EQ(Read(at("Shared/Pad.llon")), kNew);
}

// The temporary file is made where nothing is, never through a link: a link, and then a file, at the name handed out
// first are left as they are, and the save takes another name.
TEST_F(PatchSaveOnRealFiles, TheTemporaryFileIsMadeExclusivelyAndNeverThroughALink)
{
    Make(root(), {"Patches/Zed.llon = zed", "Patches/Other.llon = other"});
    const std::string taken = at("Patches/.saving-takentakenxx");
    for (const bool link : {true, false})
    {
        if (link)
            fs::create_symlink("Other.llon", taken);
        else
        {
            fs::remove(taken);
            Write(taken, "someone's");
        }
        WatchedCalls calls(root().string());
        calls.namesFirst = {"takentakenxx"};
        const SaveOutcome outcome = SaveInPlace(calls, at("Patches/Zed.llon"), kNew, {});
        ASSERT_TRUE(outcome.saved()) << outcome.message;
        EXPECT_EQ(Read(at("Patches/Zed.llon")), kNew);
        EXPECT_EQ(Read(at("Patches/Other.llon")), "other");
        EXPECT_EQ(fs::is_symlink(taken), link);
        EXPECT_EQ(Read(taken), link ? "other" : "someone's");
        EXPECT_EQ(calls.createdModes.size(), 1u);
    }
}

// A new name that leads to the patch's own file asks nothing: a link to it stays a link and its file is written
// (the old name stays, the link may lead there); a second name of it takes the new text alone; a folder linked into
// itself names the very same entry.
TEST_F(PatchSaveOnRealFiles, ANewNameThatLeadsToThePatchsOwnFileAsksNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> entries;
        std::string to;
        std::vector<std::string> changes;
    };
    const std::vector<Case> cases = {
        {"a link to it", {"P/Acid.llon = old", "P/Alias.llon -> Acid.llon"}, "P/Alias.llon", {"P/Acid.llon = NEW"}},
        {"a second name of it", {"P/Acid.llon = old"}, "P/Hard.llon", {"P/Hard.llon = NEW"}},
        {"through a folder linked into itself",
         {"P/Acid.llon = old", "P/Sub -> ."},
         "P/Sub/Acid.llon",
         {"P/Acid.llon = NEW"}},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(root() / "P");
        Make(root(), c.entries);
        if (std::string(c.what) == "a second name of it")
        {
            fs::create_hard_link(at("P/Acid.llon"), at("P/Hard.llon"));
        }
        const Tree before = Snapshot(root());
        const SaveOutcome outcome = RenameAndSave(SystemFileCalls(), at("P/Acid.llon"), at(c.to), "NEW", {});
        EXPECT_TRUE(outcome.saved()) << c.what << ": " << outcome.message;
        EXPECT_EQ(outcome.path, at(c.to)) << c.what;
        EXPECT_EQ(Snapshot(root()), Changed(before, root(), c.changes)) << c.what;
    }
}

// A read-only patch file is not replaced; a name that would be hidden, or hold a control character, is not written
// (nor a folder on its way).
TEST_F(PatchSaveOnRealFiles, AReadOnlyFileAndANameThatCannotBeShownAreRefused)
{
    Make(root(), {"Patches/Fixed.llon = fixed", "Patches/Zed.llon = zed"});
    fs::permissions(at("Patches/Fixed.llon"), fs::perms(0444));
    const Tree before = Snapshot(root());
    SaveTerms agreed;
    agreed.replacingAgreed = true;
    EXPECT_EQ(SaveInPlace(SystemFileCalls(), at("Patches/Fixed.llon"), kNew, {}).refusal, SaveRefusal::readOnly);
    EXPECT_EQ(RenameAndSave(SystemFileCalls(), at("Patches/Zed.llon"), at("Patches/Fixed.llon"), kNew, agreed).refusal,
              SaveRefusal::readOnly);
    for (const char* name : {"Patches/.hidden.llon", "Patches/Dir\x01/Pad.llon", "Patches/Soft \x03.llon"})
    {
        EXPECT_EQ(SaveAs(SystemFileCalls(), at(name), kNew, {}).refusal, SaveRefusal::badName) << name;
        EXPECT_EQ(RenameAndSave(SystemFileCalls(), at("Patches/Zed.llon"), at(name), kNew, {}).refusal,
                  SaveRefusal::badName)
            << name;
    }
    EXPECT_EQ(Snapshot(root()), before);
}

// What the scripts see: the identity of a file (nil where nothing is), the outcome of each intent as a table,
// saveFile as it was, createFolder making a folder by the bytes of its name, and fileInfo's id, one for every path to
// a file.
// What a save that is made leaves otherwise than the user asked is said to the user, not only to the terminal: the
// second name of a file saved in place keeps the old text (the save writes a new file, so that a crash never leaves
// one half written), and a renamed patch's old file that could not be removed is still there. A plain save says
// nothing.
TEST_F(PatchSaveOnRealFiles, WhatASaveLeavesOtherwiseThanAskedIsToldToTheUser)
{
    struct Case
    {
        const char* what;
        bool secondName;
        bool renamed;
        const char* failing; // the call that fails with EPERM
        const char* told;    // a part of the one notice; empty for none
    };
    for (const Case& c : {Case{"a plain save", false, false, "", ""},
                          Case{"a save of a file with a second name", true, false, "",
                               "had another name (a hard link), which keeps the old text"},
                          Case{"a rename whose old file stays", false, true, "unlinkat Patches/Zed.llon",
                               "its old file \""},
                          Case{"a rename that removes its old file", false, true, "", ""}})
    {
        fs::remove_all(root() / "Patches");
        Make(root(), {"Patches/Zed.llon = old"});
        if (c.secondName)
            fs::create_hard_link(at("Patches/Zed.llon"), at("Patches/Twin.llon"));
        WatchedCalls calls(root().string());
        calls.failFirst = c.failing;
        calls.failWith = EPERM;
        const SaveOutcome outcome = c.renamed
                                        ? RenameAndSave(calls, at("Patches/Zed.llon"), at("Patches/Zen.llon"), kNew, {})
                                        : SaveInPlace(calls, at("Patches/Zed.llon"), kNew, {});
        ASSERT_TRUE(outcome.saved()) << c.what << ": " << outcome.message;
        if (std::string(c.told).empty())
        {
            EXPECT_EQ(outcome.notices, std::vector<std::string>{}) << c.what;
            continue;
        }
        ASSERT_EQ(outcome.notices.size(), 1u) << c.what;
        EXPECT_NE(outcome.notices[0].find(c.told), std::string::npos) << c.what << ": " << outcome.notices[0];
        EXPECT_NE(outcome.notices[0].find(at("Patches/Zed.llon")), std::string::npos) << outcome.notices[0];
        EXPECT_EQ(Read(at(c.secondName ? "Patches/Twin.llon" : "Patches/Zed.llon")), "old") << c.what;
    }
    // The scripts get the sentences.
    Make(root(), {"Patches/Zed.llon = old"});
    fs::create_hard_link(at("Patches/Zed.llon"), at("Patches/Twin2.llon"));
    EXPECT_EQ(eval("#orx.savePatch{ intent = 'save', path = " + Quoted(at("Patches/Zed.llon")) +
                   ", text = 'new' }.notices"),
              "1");
}

TEST_F(PatchSaveOnRealFiles, TheScriptsGetAnOutcomeForEachIntent)
{
    Make(root(), {"P/Other.llon = other"});
    const std::string p = Quoted(at("P"));
    EXPECT_EQ(run("P = " + p), "");
    EXPECT_EQ(eval("orx.fileIdentity(P .. '/Zed.llon')"), "nil");
    EXPECT_EQ(eval("select(2, orx.fileIdentity('relative'))"), "the path is not absolute");
    EXPECT_EQ(run("local o = orx.savePatch{ intent = 'saveAs', path = P .. '/Zed.llon', text = 'zed' }\n"
                  "assert(o.saved and o.path == P .. '/Zed.llon' and #o.warnings == 0, o.message)\n"
                  "assert(o.identity == orx.fileIdentity(o.path))\n"
                  "identity = o.identity"),
              "");
    EXPECT_EQ(run("local o = orx.savePatch{ intent = 'save', path = P .. '/Zed.llon', text = 'zed 2',"
                  " identity = identity }\n"
                  "assert(o.saved, o.message)\n"
                  "o = orx.savePatch{ intent = 'save', path = P .. '/Zed.llon', text = 'zed 3', identity = identity }\n"
                  "assert(not o.saved and o.reason == 'changed' and o.path == P .. '/Zed.llon', o.reason)\n"
                  "o = orx.savePatch{ intent = 'renameAndSave', from = P .. '/Zed.llon', path = P .. '/Other.llon',"
                  " text = 'zed 4' }\n"
                  "assert(o.reason == 'exists' and o.message == 'A patch file \"Other.llon\" already exists.')\n"
                  "assert(o.asItWas == true)\n"
                  "o = orx.savePatch{ intent = 'renameAndSave', from = P .. '/Zed.llon', path = P .. '/Other.llon',"
                  " text = 'zed 4', replacing = true, changedAgreed = true }\n"
                  "assert(o.saved and o.path == P .. '/Other.llon', o.message)"),
              "");
    EXPECT_EQ(Read(at("P/Other.llon")), "zed 4");
    EXPECT_FALSE(fs::exists(at("P/Zed.llon")));
    EXPECT_NE(run("orx.savePatch{ intent = 'move', path = P .. '/Zed.llon', text = '' }"), "");
    EXPECT_EQ(eval("select('#', orx.saveFile(P .. '/New/Copy.llon', 'copy'))"), "2");
    EXPECT_EQ(Read(at("P/New/Copy.llon")), "copy");
    EXPECT_EQ(eval("orx.createFolder(P .. '/A\\255/B')"), "true");
    fs::create_symlink("Other.llon", at("P/Alias.llon"));
    EXPECT_EQ(eval("orx.fileInfo(P .. '/Alias.llon').id == orx.fileInfo(P .. '/Other.llon').id"), "true");
    EXPECT_EQ(eval("orx.fileInfo(P .. '/Other.llon').id ~= orx.fileInfo(P .. '/New/Copy.llon').id"), "true");
    EXPECT_EQ(eval("orx.fileInfo(P .. '/Gone.llon')"), "nil");
    EXPECT_TRUE(fs::is_directory(at("P/A\xff/B")));
}

} // namespace
} // namespace patch_save_test
