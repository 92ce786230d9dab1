// The copy of unsaved changes in the window, bare and under a window manager: a termination signal (taken as the
// program takes it, on its message thread) copies a change made a moment before; the next window offers the copy,
// and Restore brings back the patch under its name and file with its unsaved mark; the window after offers the copy
// again (it was left with unsaved changes), and Discard removes it and the program goes on with its Init patch.
// Two copies of one patch are offered one after the other, each saying when its last change was and which file.
//
// The box runs its own loop inside the editor's timer, so the answers are lined up first (dialogs_fixture.h).

#include "standalone_fixture.h"

#include "lua_host/dialogs/dialogs_fixture.h"

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_calls.h"
#include "standalone/standalone_settings.h"
#include "standalone/termination_signals.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace standalone_test
{
namespace
{

using dialogs_test::FindButton;
using dialogs_test::ScreenCentre;
using dialogs_test::ShowingModal;

class UnsavedWorkOffer : public StandaloneFixture, public ::testing::WithParamInterface<bool>
{
protected:
    UnsavedWorkOffer() : StandaloneFixture(0), noAutostart("JACK_NO_START_SERVER", "1") {}

    void SetUp() override
    {
        if (!hand.IsThere())
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
        if (GetParam())
        {
            wm = std::make_unique<kx4::testing::WindowManager>();
            ASSERT_TRUE(wm->isRunning()) << "openbox (package openbox) could not be started";
        }
        else
            x_.FocusFollowsPointer();
    }

    std::string Lua(const std::string& chunk)
    {
        orx::LuaComponent* editor = Editor();
        return editor != nullptr ? RunLua(*editor, chunk) : std::string("(no editor)");
    }

    /** The copies in the state folder. */
    juce::Array<juce::File> Copies() const
    {
        return stateFolder.get().getChildFile("Orrexa/Voltarium KX-4/Recovery").findChildFiles(
            juce::File::findFiles, false, "*.llon");
    }

    /** Once the offer is on the screen, its picture and a click on the button with that text. */
    void Answer(const char* button, const std::string& screenshot)
    {
        steps.When([] { return ShowingModal<juce::AlertWindow>() != nullptr; },
                   [this, button, screenshot] {
                       auto* box = ShowingModal<juce::AlertWindow>();
                       kx4::testing::SaveScreenshot(hand.Capture(box->getScreenBounds()), screenshot);
                       EXPECT_TRUE(box->getName() == "Unsaved Changes") << box->getName();
                       if (juce::Button* found = FindButton(*box, button))
                           hand.Click(ScreenCentre(*found));
                       else
                           ADD_FAILURE() << "no button " << button;
                   });
    }

    std::string Desktop() const { return GetParam() ? "managed" : "bare"; }

    ScopedEnvironment noAutostart;
    OwnFolder data_{"kx4_offer_data"};
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data_.path()};
    std::unique_ptr<kx4::testing::WindowManager> wm;
    kx4::testing::XDesktop x_;
    dialogs_test::XHand hand;
    dialogs_test::Steps steps{hand};
};

TEST_P(UnsavedWorkOffer, ASignalKeepsTheChangeAndTheNextWindowsRestoreAndDiscardIt)
{
    const std::string file = data_.path() + "/Orrexa/Voltarium KX-4/Patches/Zed.llon";
    {
        auto window = openWindow();
        ProbedContent& host = content(*window);
        ASSERT_TRUE(pumpUntil([&] { return host.blocks > 20 && Editor() != nullptr; })) << "the program did not start";
        ASSERT_TRUE(Copies().isEmpty()) << "a copy offered to nobody";

        // The patch is "Zed" from its file, renamed a moment ago; the signal copies it before any timer could.
        bool told = false;
        orx::TerminationSignals signals([&](int signal) {
            EXPECT_EQ(signal, SIGTERM);
            host.keepUnsavedWork();
            told = true;
        });
        Lua("local app = package.loaded.app; app.session.file = '" + file + "'; app.commands:rename('Zed')");
        ASSERT_TRUE(Copies().isEmpty());
        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_TRUE(pumpUntil([&] { return told; }, 5000)) << "the signal never reached the message thread";
        ASSERT_EQ(Copies().size(), 1);
        const juce::String copy = Copies()[0].loadFileAsString();
        EXPECT_TRUE(copy.contains("modified=true")) << copy;
        EXPECT_TRUE(copy.contains("name=\"Zed\"")) << copy;
        EXPECT_TRUE(copy.contains("file=\"" + file + "\"")) << copy;
        window.reset();
    }
    ASSERT_EQ(Copies().size(), 1) << "the copy went with the window";

    // The next window offers it; Restore: the patch under its name and file, with its unsaved mark.
    {
        Answer("Restore", "standalone/recovery_offer_in_window_" + Desktop() + ".png");
        auto window = openWindow();
        ASSERT_TRUE(pumpUntil([&] { return steps.AllTaken(); })) << "no offer";
        ASSERT_TRUE(pumpUntil([&] { return Lua("return package.loaded.app.session.name") == "Zed"; }));
        EXPECT_EQ(Lua("return package.loaded.app.session.file"), file);
        EXPECT_EQ(Lua("return tostring(package.loaded.app.session.isModified())"), "true");
        ASSERT_TRUE(pumpUntil([&] { return Lua("return tostring(package.loaded.app.topBar.modified)") == "true"; }));
        EXPECT_NE(Patch(content(*window).getEffect()).find("modified=true"), std::string::npos);
        pump(300);
        orx::LuaComponent* editor = Editor();
        ASSERT_NE(editor, nullptr);
        kx4::testing::SaveScreenshot(hand.Capture(editor->getScreenBounds().withHeight(40)),
                                     "standalone/recovery_restored_in_window_" + Desktop() + ".png");
        ASSERT_EQ(Copies().size(), 1) << "the restored changes are this window's own copy, the offered one is gone";
        window.reset();
    }

    // This window was closed with the changes unsaved: the next offers them again, and Discard removes the copy.
    {
        Answer("Discard", "standalone/recovery_offer_discard_" + Desktop() + ".png");
        auto window = openWindow();
        ASSERT_TRUE(pumpUntil([&] { return steps.AllTaken(); })) << "no offer";
        pump(500);
        EXPECT_TRUE(Copies().isEmpty());
        EXPECT_EQ(Lua("return package.loaded.app.session.name"), "Init");
        EXPECT_EQ(Lua("return tostring(package.loaded.app.session.isModified())"), "false");
        window.reset();
    }
}

// Two programs that both ran "Init" were killed: one yesterday, its patch never saved, and one a moment ago, its patch
// saved to a file. The offers come oldest first, and each says when its last change was and which file it has.
TEST_P(UnsavedWorkOffer, TwoCopiesOfOnePatchAreToldApart)
{
    const juce::File folder = stateFolder.get().getChildFile("Orrexa/Voltarium KX-4/Recovery");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_EQ(chmod(folder.getFullPathName().toRawUTF8(), 0700), 0);
    const std::string file = data_.path() + "/Orrexa/Voltarium KX-4/Patches/Init.llon";
    const auto plant = [&](const char* name, const std::string& fields) {
        const juce::File copy = folder.getChildFile(name);
        EXPECT_TRUE(copy.replaceWithText("{\n  kx4Editor = {" + fields + "modified=true,name=\"Init\",},\n"
                                         "  racks = {},\n}",
                                         false, false, "\n"));
        return copy;
    };
    const juce::File older = plant("00000000000000a1.llon", "");
    plant("00000000000000b2.llon", "file=\"" + file + "\",");
    std::time_t now = std::time(nullptr);
    std::tm yesterday{};
    localtime_r(&now, &yesterday);
    yesterday.tm_mday -= 1;
    yesterday.tm_hour = 16;
    yesterday.tm_min = 20;
    yesterday.tm_sec = 0;
    yesterday.tm_isdst = -1;
    const std::time_t then = mktime(&yesterday);
    const timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, older.getFullPathName().toRawUTF8(), times, 0), 0);

    std::vector<juce::String> offered;
    for (const char* which : {"first", "second"})
        steps.When(
            [&offered] {
                auto* box = ShowingModal<juce::AlertWindow>();
                return box != nullptr && (offered.empty() || box->getDescription() != offered.back());
            },
            [this, &offered, which] {
                auto* box = ShowingModal<juce::AlertWindow>();
                kx4::testing::SaveScreenshot(hand.Capture(box->getScreenBounds()),
                                             std::string("standalone/recovery_offer_") + which + "_of_two_" +
                                                 Desktop() + ".png");
                offered.push_back(box->getDescription());
                if (juce::Button* found = FindButton(*box, "Discard"))
                    hand.Click(ScreenCentre(*found));
                else
                    ADD_FAILURE() << "no button Discard";
            });
    auto window = openWindow();
    ASSERT_TRUE(pumpUntil([&] { return steps.AllTaken(); }, 20000)) << offered.size() << " of two offers";
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], "The patch \"Init\" had unsaved changes when the program ended.\n"
                          "Last change: yesterday at 16:20\nFile: none, never saved\n\nRestore them?");
    EXPECT_TRUE(offered[1].startsWith("The patch \"Init\" had unsaved changes when the program ended.\n"
                                      "Last change: today at "))
        << offered[1];
    EXPECT_TRUE(offered[1].endsWith(juce::String("\nFile: " + file + "\n\nRestore them?"))) << offered[1];
    pump(300);
    EXPECT_TRUE(Copies().isEmpty());
    window.reset();
}

// The offer answers the keys every box of the program answers: Space (as Return) presses the focused button, which
// is Restore as the box opens; Tab moves the focus to Discard, which Space or Return then presses.
TEST_P(UnsavedWorkOffer, TheOfferAnswersTheKeysOfEveryOtherBox)
{
    const juce::File folder = stateFolder.get().getChildFile("Orrexa/Voltarium KX-4/Recovery");
    struct Row
    {
        std::vector<KeySym> keys;
        bool restores;
    };
    const Row rows[] = {
        {{XK_space}, true},
        {{XK_Return}, true},
        {{XK_Tab, XK_space}, false},
        {{XK_Tab, XK_Return}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("keys " + std::to_string(row.keys.size()) + (row.restores ? ", restores" : ", discards"));
        ASSERT_TRUE(folder.deleteRecursively());
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_EQ(chmod(folder.getFullPathName().toRawUTF8(), 0700), 0);
        // A copy the engine loads: its entry, no modules, and the program's version.
        const char* const copy = "{\n  kx4Editor = {modified=true,name=\"Keyed\",},\n  connections = {},\n"
                                 "  racks = {},\n  version = \"{\\n  1,\\n  \\\"Voltarium KX-4\\\",\\n  "
                                 "\\\"2.0.2\\\",\\n}\",\n}";
        ASSERT_TRUE(folder.getChildFile("00000000000000c3.llon").replaceWithText(copy, false, false, "\n"));
        // Without a window manager the focus follows the pointer: onto the box first, then the keys.
        steps.When([] { return ShowingModal<juce::AlertWindow>() != nullptr; },
                   [this] {
                       auto* box = ShowingModal<juce::AlertWindow>();
                       hand.MoveTo(box->getScreenBounds().getCentre().withY(box->getScreenY() + 10));
                   });
        std::string focused = "(none)";
        steps.When(
            [] {
                auto* box = ShowingModal<juce::AlertWindow>();
                return box != nullptr && box->getPeer() != nullptr && box->getPeer()->isFocused();
            },
            [this, &row, &focused] {
                auto* box = ShowingModal<juce::AlertWindow>();
                pump(200);
                if (row.keys.size() == 1 && row.keys[0] == XK_space)
                    kx4::testing::SaveScreenshot(hand.Capture(box->getScreenBounds()),
                                                 "standalone/recovery_offer_keys_" + Desktop() + ".png");
                if (auto* button = dynamic_cast<juce::Button*>(juce::Component::getCurrentlyFocusedComponent()))
                    focused = button->getButtonText().toStdString();
                for (const KeySym key : row.keys)
                    hand.Key(key);
            });
        auto window = openWindow();
        ASSERT_TRUE(pumpUntil([&] { return steps.AllTaken(); }, 20000)) << "no offer, or it never had the keys";
        EXPECT_EQ(focused, "Restore") << "the box opened with another button focused";
        ASSERT_TRUE(pumpUntil([] { return ShowingModal<juce::AlertWindow>() == nullptr; }, 5000))
            << "the keys did not answer the offer";
        if (row.restores)
        {
            EXPECT_TRUE(pumpUntil([&] { return Lua("return package.loaded.app.session.name") == "Keyed"; }, 5000));
            EXPECT_EQ(Lua("return tostring(package.loaded.app.session.isModified())"), "true");
        }
        else
        {
            EXPECT_TRUE(pumpUntil([&] { return Copies().isEmpty(); }, 5000)) << "the copy was not discarded";
            EXPECT_EQ(Lua("return package.loaded.app.session.name"), "Init");
        }
        window.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, UnsavedWorkOffer, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
