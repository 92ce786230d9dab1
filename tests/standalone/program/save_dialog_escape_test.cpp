// Escape leaves the Save dialog also while its file name field has the keys, bare and under a window manager: the
// field, which keeps the key to itself, passes it on as the rest of the dialog does, and nothing is saved.

#include "patch_menu_fixture.h"

#include "support/component_search.h"

#include <gtest/gtest.h>

#include <string>

namespace standalone_test
{
namespace
{

using dialogs_test::ScreenCentre;
using dialogs_test::ShowingModal;
using kx4::testing::FindComponent;

class SaveDialogEscape : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{};

TEST_P(SaveDialogEscape, EscapeInTheFileNameFieldLeavesTheDialog)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    const auto nameField = []() -> juce::TextEditor* {
        auto* dialog = ShowingModal<juce::FileChooserDialogBox>();
        auto* browser = dialog != nullptr ? FindComponent<juce::FileBrowserComponent>(*dialog) : nullptr;
        return browser != nullptr ? FindComponent<juce::TextEditor>(*browser) : nullptr;
    };

    const auto patchFiles = [this] {
        return data_.findChildFiles(juce::File::findFiles, true, "*.llon").size();
    };
    const int before = patchFiles();

    dialogs_test::Steps steps{hand_};
    steps.When([&] { return nameField() != nullptr; }, [&] { hand_.Click(ScreenCentre(*nameField())); });
    steps.When([&] { return nameField() != nullptr && nameField()->hasKeyboardFocus(false); },
               [&] { hand_.Key(XK_Escape); });
    EXPECT_EQ(RunLua(*editor_, "return tostring(package.loaded.app.commands:saveAs())"), "false");
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(ShowingModal<juce::FileChooserDialogBox>(), nullptr);
    EXPECT_EQ(patchFiles(), before) << "Escape saved a patch";
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, SaveDialogEscape, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
