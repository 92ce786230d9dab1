// The copy of a patch's unsaved changes through its life: written a few seconds after a change and at once when the
// program is told to end, gone after a Save or a Discard; two programs keep one copy each, and a copy that an ended
// program left is offered once, restored as the unsaved patch it was or discarded. The editor scripts run in plain
// Lua states with a stand-in for the rest of the host, the program's real copy functions and a clock of the test's;
// each state is one program, and the copies and their locks are real files. The copies and their folder are the
// user's alone, and only the user's own copies are offered: said with which change and file each holds.

#include "product_common/editor_app/stand_in_host.h"
#include "standalone/recovery_library.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

mode_t ModeOf(const fs::path& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

/** A copy as a program that ended leaves one: a patch's entry, with unsaved changes. */
void PlantCopy(const fs::path& path, const std::string& name)
{
    std::ofstream(path) << "{\n  kx4Editor = {modified=true,name=\"" << name << "\",},\n  racks = {},\n}";
}

/** Gives the file or folder to another user: only a privileged user can. */
bool GiveAway(const fs::path& path)
{
    return lchown(path.c_str(), kNobody, kNobody) == 0;
}

// The test's clock and the question's answers, lined up by the test (nil: the box closed unanswered).
constexpr const char* kStandIns = R"lua(
  CLOCK = 0
  offers, offerAnswers = {}, {}
  standaloneRecovery.now = function() return CLOCK end
  standaloneRecovery.ask = function(title, message)
    offers[#offers + 1] = title .. ': ' .. message
    return table.remove(offerAnswers, 1)
  end
  function tickAt(t) CLOCK = t; callbacks.onTimer() end
  -- An edit in the rack: one more undo step, as the engine makes for each.
  function edit(label) undoItems[#undoItems + 1] = label; callbacks.onTimer() end
  entry = require 'patch_entry'
  function state() return entry.read(app.session.hostState()) end
)lua";

/** One running program: its editor's state and its copy functions. */
class Program
{
public:
    Program(const fs::path& copies, const fs::path& data)
        : services_(std::make_unique<orx::RecoveryServices>(copies.string()))
    {
        L_ = editor_app_test::NewStandInHost("DATA = '" + data.string() + "'");
        orx::OpenRecoveryLibrary(L_, *services_);
        Run(kStandIns);
    }
    /** Ends as a killed program ends: the copy stays, the locks go. */
    ~Program()
    {
        lua_close(L_);
        services_.reset();
    }

    void Run(const std::string& chunk) { editor_app_test::RunChunk(L_, chunk); }
    std::string Eval(const std::string& expression) { return editor_app_test::Evaluate(L_, expression); }

private:
    std::unique_ptr<orx::RecoveryServices> services_;
    lua_State* L_ = nullptr;
};

class RecoveryCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/kx4_recovery_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
        fs::create_directories(root_ / "data");
    }
    void TearDown() override
    {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(root_);
    }

    /** A program started, its first tick (the offer of what ended programs left) answered with `answers`. */
    std::unique_ptr<Program> Start(const std::string& answers = "")
    {
        auto program = std::make_unique<Program>(Copies(), root_ / "data");
        program->Run("offerAnswers = { " + answers + " }; tickAt(0)");
        return program;
    }

    fs::path Copies() const { return root_ / "state/Recovery"; }

    /** The texts of the copies in the folder. */
    std::vector<std::string> CopyTexts() const
    {
        std::vector<std::string> texts;
        std::error_code error;
        for (const auto& file : fs::directory_iterator(Copies(), error))
            if (file.path().extension() == ".llon")
                texts.push_back(Read(file.path()));
        return texts;
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static bool Holds(const std::vector<std::string>& texts, const std::string& part)
    {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    fs::path root_;
};

TEST_F(RecoveryCopy, AChangeIsCopiedAFewSecondsLaterAndASaveOrADiscardRemovesTheCopy)
{
    auto program = Start();
    program->Run("app.commands:rename('Zed'); tickAt(100)");
    EXPECT_TRUE(CopyTexts().empty()) << "a copy at the change itself, not a few seconds later";
    program->Run("tickAt(101)");
    EXPECT_TRUE(CopyTexts().empty());
    program->Run("tickAt(102.5)");
    const std::vector<std::string> copies = CopyTexts();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(Holds(copies, "modified=true,name=\"Zed\"")) << copies[0];

    // A later change reaches the copy a few seconds later too.
    program->Run("edit('Add LFO'); tickAt(200); tickAt(202.5)");
    EXPECT_TRUE(Holds(CopyTexts(), "Add LFO"));

    // Save (the patch never had a file: the Save dialog gives one) removes it at once.
    const fs::path saved = root_ / "Orrexa/Voltarium KX-4/Patches/Zed.llon";
    program->Run("chosenFile = '" + saved.string() + "'; assert(app.commands:save())");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(CopyTexts().empty()) << "a saved patch keeps a copy";
    program->Run("tickAt(300); tickAt(303)");
    EXPECT_TRUE(CopyTexts().empty());

    // Another change, then the question before quitting answered Discard: the copy goes and does not come back.
    program->Run("edit('Add ADSR'); tickAt(400); tickAt(403)");
    ASSERT_EQ(CopyTexts().size(), 1u);
    EXPECT_EQ(program->Eval("(function() answers = { 'discard' }; return callbacks.kx4MayQuit() end)()"), "true");
    EXPECT_TRUE(CopyTexts().empty());
    program->Run("tickAt(500); tickAt(503)");
    EXPECT_TRUE(CopyTexts().empty()) << "the changes the user agreed to lose were copied again";

    // New, its question answered Discard: the empty patch has nothing unsaved, and no copy.
    program->Run("edit('Add SVF2Ch'); tickAt(600); tickAt(603)");
    ASSERT_EQ(CopyTexts().size(), 1u);
    program->Run("answers = { 'discard' }; app.commands:newPatch()");
    EXPECT_TRUE(CopyTexts().empty());
}

// Told to end without asking, the program copies the change at once, however fresh, and keeps the copy whatever
// its scripts do after (a question still open answers Cancel as the loop ends).
TEST_F(RecoveryCopy, ASignalCopiesAtOnceAndTheCopyStays)
{
    auto program = Start();
    program->Run("tickAt(10); app.commands:rename('Fresh'); callbacks.kx4KeepUnsavedWork()");
    EXPECT_TRUE(Holds(CopyTexts(), "modified=true,name=\"Fresh\""));
    program->Run("answers = { 'discard' }; callbacks.kx4MayQuit(); tickAt(20)");
    EXPECT_TRUE(Holds(CopyTexts(), "name=\"Fresh\""));

    // A patch without unsaved changes leaves no copy, signal or not.
    auto clean = Start();
    clean->Run("callbacks.kx4KeepUnsavedWork()");
    EXPECT_EQ(CopyTexts().size(), 1u);
}

TEST_F(RecoveryCopy, TwoProgramsKeepOneCopyEachAndACopyAnEndedProgramLeftIsOfferedOnce)
{
    // "Zed" from a file of its own, renamed and changed; a second program with another change.
    const fs::path file = root_ / "Orrexa/Voltarium KX-4/Patches/Zed.llon";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "{\n  kx4Editor = {cableLevel=255,name=\"Zed\",},\n  racks = {},\n  version = \"v\",\n}";
    auto first = Start();
    first->Run("assert(app.commands:openFile('" + file.string() + "')); app.commands:rename('Zed Two');"
               "edit('Add LFO'); tickAt(10); tickAt(13)");
    auto second = Start();
    second->Run("edit('Add ADSR'); tickAt(10); tickAt(13)");
    ASSERT_EQ(CopyTexts().size(), 2u) << "one copy for each program";
    EXPECT_TRUE(Holds(CopyTexts(), "name=\"Zed Two\""));
    EXPECT_TRUE(Holds(CopyTexts(), "Add ADSR"));

    // A program starting beside them is offered neither: their programs still run.
    {
        auto third = Start();
        EXPECT_EQ(third->Eval("#offers"), "0");
    }

    // The first program is killed. A program that starts while its copy is offered elsewhere is not offered it; an
    // offer left unanswered (the program ends while the box is up) leaves the copy for the next start.
    first.reset();
    {
        auto unanswered = Start();
        EXPECT_EQ(unanswered->Eval("#offers"), "1");
        auto beside = Start();
        EXPECT_EQ(beside->Eval("#offers"), "0");
    }
    ASSERT_EQ(CopyTexts().size(), 2u);

    // Restore opens it as the unsaved patch it was, under its name and with its file; the copy is the restoring
    // program's own from then on, and no other start is offered it.
    auto taker = Start("'restore'");
    ASSERT_EQ(taker->Eval("#offers"), "1");
    const std::string offer = taker->Eval("offers[1]");
    EXPECT_EQ(offer.rfind("Unsaved Changes: The patch \"Zed Two\" had unsaved changes when the program ended.\n"
                          "Last change: today at ", 0), 0u) << offer;
    EXPECT_NE(offer.find("\nFile: " + file.string() + "\n\nRestore them?"), std::string::npos) << offer;
    EXPECT_EQ(taker->Eval("app.session.name"), "Zed Two");
    EXPECT_EQ(taker->Eval("app.session.file"), file.string());
    EXPECT_EQ(taker->Eval("app.session.isModified()"), "true");
    EXPECT_EQ(taker->Eval("state().renamed"), "true");
    EXPECT_EQ(taker->Eval("app.topBar.modified"), "true") << "the bar shows no mark for unsaved changes";
    EXPECT_EQ(Read(file).find("Zed Two"), std::string::npos) << "restoring wrote the patch's file";
    EXPECT_EQ(CopyTexts().size(), 2u) << "the restored copy is the taker's own now, and the second's stays";
    EXPECT_TRUE(Holds(CopyTexts(), "name=\"Zed Two\""));
    {
        auto again = Start("'restore'");
        EXPECT_EQ(again->Eval("#offers"), "0") << "offered twice";
    }

    // The second program is killed too: Discard removes its copy, and the new program keeps its own patch.
    second.reset();
    auto discarder = Start("'discard'");
    EXPECT_EQ(discarder->Eval("#offers"), "1");
    EXPECT_EQ(discarder->Eval("app.session.name"), "Untitled Patch");
    EXPECT_EQ(discarder->Eval("app.session.isModified()"), "false");
    EXPECT_FALSE(Holds(CopyTexts(), "Add ADSR"));
    EXPECT_EQ(CopyTexts().size(), 1u) << "only the taker's copy is left";
}

// The user's file mask leaves new files readable by others; the copies and every folder made for them are not.
TEST_F(RecoveryCopy, CopiesAndTheirFolderAreTheUsersAlone)
{
    const mode_t mask = umask(022);
    auto program = Start();
    program->Run("edit('Add LFO'); tickAt(10); tickAt(13)");
    EXPECT_EQ(ModeOf(root_ / "state"), 0700u);
    EXPECT_EQ(ModeOf(Copies()), 0700u);
    const auto copyModes = [this] {
        std::vector<mode_t> modes;
        for (const auto& file : fs::directory_iterator(Copies()))
            modes.push_back(ModeOf(file.path()));
        return modes;
    };
    EXPECT_EQ(copyModes(), std::vector<mode_t>(2, 0600u)) << "the copy and its lock file";
    // Made anew after a Discard removed it.
    program->Run("answers = { 'discard' }; callbacks.kx4MayQuit(); edit('Add ADSR'); tickAt(20); tickAt(23)");
    ASSERT_TRUE(Holds(CopyTexts(), "Add ADSR"));
    EXPECT_EQ(copyModes(), std::vector<mode_t>(2, 0600u));

    // A folder left open to everyone is narrowed as the next program starts, before anything is offered from it,
    // and so is a copy in it that was left readable to others.
    fs::permissions(Copies(), fs::perms::all);
    const fs::path left = Copies() / "00000000000000d4.llon";
    PlantCopy(left, "Left");
    fs::permissions(left, fs::perms(0644), fs::perm_options::replace);
    auto next = Start();
    EXPECT_EQ(ModeOf(Copies()), 0700u);
    EXPECT_EQ(next->Eval("#offers"), "1");
    EXPECT_EQ(ModeOf(left), 0600u) << "offered while others could read it";
    umask(mask);
}

// While the folder was open to others, anything may have been put in it: a copy of another user's, a link to a file
// elsewhere. Neither is the user's unsaved work, and neither is offered or touched.
TEST_F(RecoveryCopy, OnlyTheUsersOwnCopiesAreOffered)
{
    fs::create_directories(Copies());
    fs::permissions(Copies(), fs::perms::owner_all, fs::perm_options::replace);
    PlantCopy(root_ / "elsewhere.llon", "Linked");
    fs::create_symlink(root_ / "elsewhere.llon", Copies() / "00000000000000b2.llon");
    const fs::path theirs = Copies() / "00000000000000a1.llon";
    PlantCopy(theirs, "Theirs");
    const bool givenAway = GiveAway(theirs);

    // A second name of a file of the user's elsewhere: restoring it would show that file, and discarding it remove it.
    PlantCopy(root_ / "mine.llon", "Hard");
    fs::create_hard_link(root_ / "mine.llon", Copies() / "00000000000000c3.llon");

    auto program = Start("'restore', 'restore', 'restore'");
    EXPECT_EQ(program->Eval("#offers"), "0") << program->Eval("offers[1]");
    EXPECT_EQ(program->Eval("app.session.name"), "Untitled Patch");
    EXPECT_TRUE(fs::is_symlink(Copies() / "00000000000000b2.llon"));
    EXPECT_TRUE(fs::exists(root_ / "mine.llon"));
    EXPECT_TRUE(fs::exists(theirs));
    if (!givenAway)
        GTEST_SKIP() << "another user's copy needs a privileged user to make it; only the link was tried";
}

// A folder that is another user's cannot be kept private by this one: nothing is offered from it or written to it,
// and the terminal says why once, however many changes come.
TEST_F(RecoveryCopy, AFolderOfAnotherUsersIsNotUsedAndTheTerminalSaysSoOnce)
{
    fs::create_directories(Copies());
    PlantCopy(Copies() / "00000000000000c3.llon", "Planted");
    if (!GiveAway(Copies()))
        GTEST_SKIP() << "another user's folder needs a privileged user to make it";

    ::testing::internal::CaptureStderr();
    {
        auto program = Start("'restore'");
        program->Run("edit('Add LFO'); tickAt(10); tickAt(13); edit('Add ADSR'); tickAt(20); tickAt(23)");
        EXPECT_EQ(program->Eval("#offers"), "0");
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CopyTexts().size(), 1u) << "a copy was written into another user's folder";
    std::size_t lines = 0;
    for (std::size_t at = said.find(Copies().string()); at != std::string::npos;
         at = said.find(Copies().string(), at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_NE(said.find("is another user's"), std::string::npos) << said;
}

// A changed factory patch has no file of the user's: the offer names the factory patch it came from, and so does the
// copy of the program that restores it.
TEST_F(RecoveryCopy, TheOfferOfAChangedFactoryPatchNamesIt)
{
    const fs::path factory = root_ / "data/Patches/Synth/Bass.llon";
    fs::create_directories(factory.parent_path());
    std::ofstream(factory) << "{\n  racks = {},\n  version = \"v\",\n}";
    {
        auto changed = Start();
        changed->Run("app.commands:openFactory('Bass'); edit('Add LFO'); tickAt(10); tickAt(13)");
        ASSERT_EQ(changed->Eval("app.session.file"), "nil");
        ASSERT_TRUE(Holds(CopyTexts(), "factory=\"Bass\""));
    }
    auto taker = Start("'restore'");
    ASSERT_EQ(taker->Eval("#offers"), "1");
    const std::string offer = taker->Eval("offers[1]");
    EXPECT_NE(offer.find("\nFile: none: a change of the factory patch \"Bass\"\n"), std::string::npos) << offer;
    EXPECT_EQ(taker->Eval("state().factory"), "Bass");
}

// When the last change was copied, in local time as of the moment the offer is made.
TEST_F(RecoveryCopy, TheOfferSaysTheDayOnlyWhenItIsNotToday)
{
    const char* zone = std::getenv("TZ");
    const std::string saved = zone != nullptr ? zone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    struct Case
    {
        double written;
        double now;
        const char* said;
    };
    const Case cases[] = {
        {1797494700, 1797501600, "today at 08:05"},             // 17 December 2026, at 10:00
        {1797465600, 1797501600, "today at 00:00"},             // its first minute
        {1797465540, 1797501600, "yesterday at 23:59"},         // a minute before it
        {1797292800, 1797501600, "15 December at 00:00"},       // the day before yesterday
        {1767182400, 1797501600, "31 December 2025 at 12:00"},  // another year
        {1798754400, 1798794000, "yesterday at 22:00"},         // 1 January 2027: yesterday was last year
        {1798794000, 1797501600, "1 January 2027 at 09:00"},    // a clock set back since
    };
    auto program = Start();
    for (const Case& c : cases)
        EXPECT_EQ(program->Eval("require('patch_recovery').whenText(" + std::to_string(c.written) + ", " +
                                std::to_string(c.now) + ")"),
                  c.said);
    if (zone != nullptr)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
