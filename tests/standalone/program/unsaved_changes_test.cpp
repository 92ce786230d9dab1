// The question before the program quits over unsaved changes, answered with the pointer as a person would: a new
// name alone is such a change; Cancel stays, Save writes the patch (through the save dialog for a patch never
// saved) and quits, Discard quits without writing.
//
// The boxes run their own loops inside the quit request, so the answers are lined up first and taken from inside
// those loops (dialogs_fixture.h).

#include "standalone_fixture.h"

#include "lua_host/dialogs/dialogs_fixture.h"

#include "lua_host/gui/component/component_sets.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_calls.h"
#include "platform/vst2/vst2_opcodes.h"
#include "standalone/in_process_engine.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace standalone_test
{
namespace
{

using dialogs_test::FindButton;
using dialogs_test::ScreenCentre;
using dialogs_test::ShowingFileNameField;
using dialogs_test::ShowingModal;

class UnsavedChanges : public StandaloneFixture
{
protected:
    UnsavedChanges() : StandaloneFixture(0), noAutostart("JACK_NO_START_SERVER", "1") {}

    void SetUp() override
    {
        if (!hand.IsThere())
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        ASSERT_TRUE(data_.createDirectory());
        // The Offline device: the program plays without a sound card or a JACK server, and no set-up dialog opens.
        ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), R"({"version": "0.0.1", "midi": {},
            "audio": {"audio_device": "Offline", "audio_output": "Offline", "sampling_rate": 48000,
                      "buffer_size": 256, "output_channel_index": 0}})"));
    }
    void TearDown() override { data_.deleteRecursively(); }

    /** Types a new name into the top bar's name field: a capital, then lower-case letters, digits and spaces. */
    void Rename(orx::LuaComponent& editor, KeySym capital, const std::string& rest)
    {
        const orx::LuaCallResult answer = orx::RunLuaChunkLocked(editor.GetLuaState(), editor.GetLuaLock(), R"(
            local app = package.loaded.app
            local r = require('top_bar').controls(app.editor.parts.topBar).name
            return (r.x + math.floor(r.w / 2)) .. ',' .. (r.y + math.floor(r.h / 2)))");
        ASSERT_FALSE(answer.values.empty());
        const std::string& text = answer.values[0].text;
        const juce::Point<int> name(std::stoi(text), std::stoi(text.substr(text.find(',') + 1)));
        hand.Click(editor.getScreenPosition() + name);
        // Keys sent before the field has opened with the old name selected would go elsewhere.
        ASSERT_TRUE(pumpUntil([] {
            auto* field = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
            return field != nullptr && !field->isEmpty() &&
                   field->getHighlightedRegion() == juce::Range<int>(0, field->getTotalNumChars());
        })) << "the name field did not open with its name selected";
        hand.Key(XK_BackSpace);
        hand.Key(capital, false, true);
        hand.Type(rest);
        hand.Key(XK_Return);
    }

    /** Once the question is on the screen, a click on its button with that text. */
    void Answer(const char* button, const char* screenshot = nullptr)
    {
        steps.When([] { return ShowingModal<juce::AlertWindow>() != nullptr; },
                   [this, button, screenshot] {
                       auto* box = ShowingModal<juce::AlertWindow>();
                       if (screenshot != nullptr)
                           kx4::testing::SaveScreenshot(hand.Capture(box->getScreenBounds()), screenshot);
                       if (juce::Button* found = FindButton(*box, button))
                           hand.Click(ScreenCentre(*found));
                       else
                           ADD_FAILURE() << "no button " << button;
                   });
    }

    /** Patch, Save As... as the menu runs it: "true" once the patch is saved, "false" when it is not. */
    static std::string SaveAs(orx::LuaComponent& editor)
    {
        const orx::LuaCallResult saved = orx::RunLuaChunkLocked(editor.GetLuaState(), editor.GetLuaLock(),
                                                                "return tostring(package.loaded.app.commands:saveAs())");
        return saved.values.empty() ? std::string("(no answer)") : saved.values[0].text;
    }

    juce::File data_ = juce::File::createTempFile("kx4_unsaved_data");
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data_.getFullPathName().toStdString()};
    ScopedEnvironment noAutostart;
    kx4::testing::XDesktop x_;
    dialogs_test::XHand hand;
    dialogs_test::Steps steps{hand};
};

TEST_F(UnsavedChanges, ANewNameAloneAsksAndTheQuestionOffersSaveDiscardAndCancel)
{
    auto window = openWindow();
    ProbedContent& host = content(*window);
    ASSERT_TRUE(pumpUntil([&] { return host.blocks > 20; })) << "the Offline device is not playing";
    ASSERT_EQ(findSetupDialog(), nullptr);
    orx::LuaComponent* editor = Editor();
    ASSERT_NE(editor, nullptr);
    x_.FocusFollowsPointer();
    pump(300);
    EXPECT_TRUE(host.mayQuit()) << "nothing changed yet";

    Rename(*editor, XK_l, "ead");
    ASSERT_TRUE(pumpUntil([&] { return Patch(host.getEffect()).find("modified=true,name=\"Lead\"") != std::string::npos; }))
        << Patch(host.getEffect());
    kx4::testing::SaveScreenshot(hand.Capture(editor->getScreenBounds().withHeight(40)),
                                       "standalone/renamed_top_bar.png");

    Answer("Cancel", "standalone/quit_question.png");
    EXPECT_FALSE(host.mayQuit());
    EXPECT_TRUE(steps.AllTaken());

    // Save: the patch was never saved, so the save dialog offers the name in the user's folder; Return takes it.
    const juce::File saved = data_.getChildFile("Orrexa/Voltarium KX-4/Patches/Lead.llon");
    Answer("Save");
    steps.When([] { return ShowingModal<juce::FileChooserDialogBox>() != nullptr; },
               [this] {
                   hand.MoveTo(ScreenCentre(*ShowingModal<juce::FileChooserDialogBox>()));
                   hand.Key(XK_Return);
               });
    EXPECT_TRUE(host.mayQuit());
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_TRUE(saved.loadFileAsString().contains("name=\"Lead\""));
    EXPECT_NE(Patch(host.getEffect()).find("modified=false"), std::string::npos);

    // Renamed again: Discard quits and writes nothing.
    Rename(*editor, XK_l, "ead 2");
    ASSERT_TRUE(pumpUntil([&] { return Patch(host.getEffect()).find("name=\"Lead 2\"") != std::string::npos; }));
    Answer("Discard");
    EXPECT_TRUE(host.mayQuit());
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_TRUE(saved.loadFileAsString().contains("name=\"Lead\""));
    window.reset();
}

// Save As onto an existing file: Cancel on "Replace it?" goes back to the save dialog, where cancelling leaves the
// file as it was.
TEST_F(UnsavedChanges, DecliningToReplaceAFileGoesBackToTheSaveDialog)
{
    auto window = openWindow();
    ProbedContent& host = content(*window);
    ASSERT_TRUE(pumpUntil([&] { return host.blocks > 20; })) << "the Offline device is not playing";
    orx::LuaComponent* editor = Editor();
    ASSERT_NE(editor, nullptr);
    x_.FocusFollowsPointer();
    const juce::File taken = data_.getChildFile("Orrexa/Voltarium KX-4/Patches/Init.llon");
    ASSERT_TRUE(taken.getParentDirectory().createDirectory());
    ASSERT_TRUE(taken.replaceWithText("{}"));

    // The dialog offers "Init.llon", which is there: Return, then Cancel on the question; the dialog comes back.
    const auto dialogShowing = [] { return ShowingModal<juce::FileChooserDialogBox>() != nullptr; };
    steps.When(dialogShowing, [this] {
        hand.MoveTo(ScreenCentre(*ShowingModal<juce::FileChooserDialogBox>()));
        hand.Key(XK_Return);
    });
    Answer("Cancel", "standalone/replace_question.png");
    steps.When(dialogShowing, [this] {
        auto* box = ShowingModal<juce::FileChooserDialogBox>();
        kx4::testing::SaveScreenshot(hand.Capture(box->getScreenBounds()), "standalone/save_dialog_again.png");
        hand.MoveTo(ScreenCentre(*box));
        hand.Key(XK_Escape);
    });
    EXPECT_EQ(SaveAs(*editor), "false");
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(taken.loadFileAsString(), "{}");
    window.reset();
}

// The Save dialog's refusals and question, bare and under a window manager: a name a patch file has asks before
// replacing it, and the name of a folder or one starting with "." says why it is refused; each goes back to the
// dialog, where Escape leaves everything as it was.
class SaveQuestions : public UnsavedChanges, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SaveQuestions, TheSaveDialogAsksBeforeReplacingAndSaysWhyAFolderOrHiddenNameIsRefused)
{
    std::unique_ptr<kx4::testing::WindowManager> wm;
    if (GetParam())
        wm = std::make_unique<kx4::testing::WindowManager>();
    const std::string desktop = GetParam() ? "managed" : "bare";
    const juce::File patches = data_.getChildFile("Orrexa/Voltarium KX-4/Patches");
    auto window = openWindow();
    ProbedContent& host = content(*window);
    ASSERT_TRUE(pumpUntil([&] { return host.blocks > 20; })) << "the Offline device is not playing";
    ASSERT_TRUE(patches.getChildFile("trap.llon").createDirectory());
    ASSERT_TRUE(patches.getChildFile("taken.llon").replaceWithText("{}"));
    orx::LuaComponent* editor = Editor();
    ASSERT_NE(editor, nullptr);
    if (!GetParam())
        x_.FocusFollowsPointer();

    const auto dialogShowing = [] { return ShowingModal<juce::FileChooserDialogBox>() != nullptr; };
    // A click into the name field; once it has the keyboard, its text selected and the name typed over it.
    const auto typeName = [&, this](const std::string& name) {
        steps.When([] { return ShowingFileNameField() != nullptr; },
                   [this] { hand.Click(ScreenCentre(*ShowingFileNameField())); });
        steps.When([] { return ShowingFileNameField() != nullptr && ShowingFileNameField()->hasKeyboardFocus(false); },
                   [this, name] {
                       hand.Key(XK_a, true);
                       hand.Type(name);
                       hand.Key(XK_Return);
                   });
    };
    const std::string replaceShot = "standalone/save_replace_question_" + desktop + ".png";
    const std::string folderShot = "standalone/save_folder_name_refused_" + desktop + ".png";
    const std::string hiddenShot = "standalone/save_hidden_name_refused_" + desktop + ".png";
    typeName("taken");
    Answer("Cancel", replaceShot.c_str());
    typeName("trap");
    Answer("OK", folderShot.c_str());
    typeName(".hidden");
    Answer("OK", hiddenShot.c_str());
    steps.When(dialogShowing, [this] {
        hand.MoveTo(ScreenCentre(*ShowingModal<juce::FileChooserDialogBox>()));
        hand.Key(XK_Escape);
    });
    EXPECT_EQ(SaveAs(*editor), "false");
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(patches.getChildFile("taken.llon").loadFileAsString(), "{}");
    EXPECT_TRUE(patches.getChildFile("trap.llon").isDirectory());
    EXPECT_FALSE(patches.getChildFile(".hidden.llon").exists());
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, SaveQuestions, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
