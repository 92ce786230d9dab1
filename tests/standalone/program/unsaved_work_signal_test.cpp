// The program asked to end by a signal, as a logout or `kill` asks it, with a patch that has unsaved changes: it ends
// in order (its settings written, its exit a normal one that names the signal) and keeps the changes in its copy;
// the next start offers them, and Restore brings them back as the running patch's unsaved changes, in a copy that
// is the new program's own. The program runs as a process of its own, bare and under a window manager; the patch is
// changed through its window as a person changes it. And beside an input-method server that has hung, the program
// starts, dead keys compose in its name field, and one SIGTERM ends it.

// First: Xlib, which the headers below include, makes "None" a macro that would rename one of its types.
#include <gtest/gtest.h>

#include "program_desktop.h"
#include "program_process.h"
#include "support/fake_input_method_server.h"
#include "support/image_differences.h"
#include "support/keyboard_layout.h"
#include "support/message_loop.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using standalone_test::ReadWhole;
using standalone_test::Sleep;
using standalone_test::WaitUntil;
using standalone_test::WindowTitled;

class UnsavedWorkAfterASignal : public standalone_test::ProgramOnADesktop<bool>
{
protected:
    bool Managed() const override { return GetParam(); }

    /** The copies in the state folder, by path. */
    std::vector<fs::path> Copies() const
    {
        std::vector<fs::path> copies;
        std::error_code error;
        for (const auto& file : fs::directory_iterator(root_ / "state/Orrexa/Voltarium KX-4/Recovery", error))
            if (file.path().extension() == ".llon")
                copies.push_back(file.path());
        return copies;
    }

    /** The one copy holding that text, or an empty path. */
    fs::path CopyHolding(const std::string& part) const
    {
        for (const fs::path& copy : Copies())
            if (ReadWhole(copy).find(part) != std::string::npos)
                return copy;
        return {};
    }

    /** What every copy holds, one after the other. */
    std::string AllCopies() const
    {
        std::string all;
        for (const fs::path& copy : Copies())
            all += ReadWhole(copy) + "\n";
        return all;
    }

    std::string Desktop() const { return GetParam() ? "managed" : "bare"; }
};

TEST_P(UnsavedWorkAfterASignal, TheProgramEndsInOrderKeepsTheChangesAndTheNextStartRestoresThem)
{
    // The patch renamed in the top bar: its name, in the middle of the bar, opens a field with the name selected.
    auto first = Start();
    ASSERT_TRUE(first->started());
    const Window window = SettledWindow("Voltarium KX-4", *first);
    ASSERT_NE(window, 0u) << "no window; the program printed:\n" << Printed();
    const juce::Rectangle<int> area = Area(window);
    // The field is typed into once the screen shows it: on a loaded machine it opens late, and keys sent before
    // would go to the rack.
    const juce::Rectangle<int> bar = area.withHeight(40);
    ASSERT_TRUE(WaitUntil([&] { return kx4::testing::DistinctColours(x_.CaptureScreen().getClippedImage(bar)) > 3; },
                          10000))
        << "the top bar is not drawn";
    const juce::Image before = x_.CaptureScreen().getClippedImage(bar);
    x_.ClickScreen({area.getCentreX(), area.getY() + 20}, pause_);
    ASSERT_TRUE(WaitUntil(
        [&] { return kx4::testing::DifferingPixels(x_.CaptureScreen().getClippedImage(bar), before) > 50; }, 10000))
        << "the name field did not open; the program printed:\n" << Printed();
    x_.Key(XK_BackSpace, pause_);
    x_.Type("lead", pause_);
    x_.Key(XK_Return, pause_);
    EXPECT_TRUE(WaitUntil([this] { return !CopyHolding("name=\"lead\"").empty(); }, 15000))
        << "no copy of the change a few seconds later; the copies:\n" << AllCopies() << "the program printed:\n"
        << Printed();

    // SIGTERM: the program ends in order, and says which signal ended it.
    fs::remove(Settings());
    first->signal(SIGTERM);
    ASSERT_TRUE(first->ended(20000)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(first->status())) << "killed by signal " << WTERMSIG(first->status()) << ", not ended";
    EXPECT_EQ(WIFEXITED(first->status()) ? WEXITSTATUS(first->status()) : -1, 128 + SIGTERM);
    EXPECT_TRUE(fs::exists(Settings())) << "the settings were not written on the way out";
    const fs::path kept = CopyHolding("name=\"lead\"");
    ASSERT_FALSE(kept.empty()) << "the copy went with the program";
    EXPECT_NE(ReadWhole(kept).find("modified=true"), std::string::npos) << ReadWhole(kept);
    ASSERT_EQ(Copies().size(), 1u);

    // The next start offers it.
    auto second = Start();
    const Window offer = SettledWindow("Unsaved Changes", *second);
    ASSERT_NE(offer, 0u) << "no offer; the program printed:\n" << Printed();
    const juce::Rectangle<int> box = Area(offer);
    kx4::testing::SaveScreenshot(x_.CaptureScreen().getClippedImage(box),
                                 "standalone/recovery_offer_" + Desktop() + ".png");
    const Window main = WindowTitled(x_.get(), DefaultRootWindow(x_.get()), "Voltarium KX-4");
    if (main != 0)
        kx4::testing::SaveScreenshot(x_.CaptureScreen().getClippedImage(Area(main).getUnion(box)),
                                     "standalone/recovery_offer_window_" + Desktop() + ".png");

    // Restore (Return, once a click on its text has given the box the keys) brings the changes back: the new
    // program's own copy holds them, and the old one is gone.
    x_.ClickScreen({box.getCentreX(), box.getY() + box.getHeight() / 4}, pause_);
    x_.Key(XK_Return, pause_);
    ASSERT_TRUE(WaitUntil([&] { return !fs::exists(kept) && !CopyHolding("name=\"lead\"").empty(); }, 10000))
        << "the changes were not restored; the program printed:\n" << Printed();
    EXPECT_EQ(Copies().size(), 1u);
    EXPECT_NE(ReadWhole(CopyHolding("name=\"lead\"")).find("modified=true"), std::string::npos);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitled(x_.get(), DefaultRootWindow(x_.get()), "Unsaved Changes") == 0; },
                          5000));
    Sleep(500);
    if (const Window restored = WindowTitled(x_.get(), DefaultRootWindow(x_.get()), "Voltarium KX-4"))
        kx4::testing::SaveScreenshot(x_.CaptureScreen().getClippedImage(Area(restored).withHeight(40)),
                                     "standalone/recovery_restored_top_bar_" + Desktop() + ".png");

    // SIGINT, as Ctrl+C in a terminal sends it, ends this one in order too, and the copy stays for the next start.
    second->signal(SIGINT);
    ASSERT_TRUE(second->ended(20000));
    EXPECT_TRUE(WIFEXITED(second->status()));
    EXPECT_EQ(WIFEXITED(second->status()) ? WEXITSTATUS(second->status()) : -1, 128 + SIGINT);
    EXPECT_FALSE(CopyHolding("name=\"lead\"").empty());
}

TEST_P(UnsavedWorkAfterASignal, BesideAnInputMethodServerThatHasHungTheProgramStartsComposesAndEndsOnOneSignal)
{
    ASSERT_EQ(kx4::testing::SetKeyboardLayout("de"), "");
    const kx4::testing::FakeInputMethodServer hung("kx4-hung-" + std::to_string(getpid()),
                                                   kx4::testing::FakeInputMethodServer::Kind::silent);
    ASSERT_TRUE(hung.IsRunning());
    auto program = Start(hung.Modifiers());
    ASSERT_TRUE(program->started());
    const Window window = SettledWindow("Voltarium KX-4", *program);
    ASSERT_NE(window, 0u) << "no window; the program printed:\n" << Printed();

    // Dead acute then e, in the name field, is é.
    const juce::Rectangle<int> area = Area(window);
    x_.ClickScreen({area.getCentreX(), area.getY() + 20}, pause_);
    Sleep(500);
    x_.Type("Caf", pause_);
    x_.Key(XK_dead_acute, pause_);
    x_.Key(XK_e, pause_);
    x_.Key(XK_Return, pause_);
    EXPECT_TRUE(WaitUntil([this] { return !CopyHolding("name=\"Caf\xc3\xa9\"").empty(); }, 15000))
        << "no copy of the name typed; the copies:\n" << AllCopies() << "the program printed:\n" << Printed();

    program->signal(SIGTERM);
    ASSERT_TRUE(program->ended(20000)) << "one SIGTERM did not end the program";
    EXPECT_EQ(WIFEXITED(program->status()) ? WEXITSTATUS(program->status()) : -1, 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Desktops, UnsavedWorkAfterASignal, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "UnderOpenbox" : "Bare"); });

} // namespace
