// A dead key in the patch's name field, typed as a German user types it (layout "de" on the test's own display),
// with and without a window manager: dead acute then e gives é, the bar's name becomes "Café", and a screenshot
// shows the field with it. The program runs in the locale it starts in, "C" here, as it never sets one.

#include "patch_menu_fixture.h"

#include "support/keyboard_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace standalone_test
{
namespace
{

using kx4::testing::SaveScreenshot;

class DeadKeyInTheName : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
protected:
    std::string SessionName() { return RunLua(*editor_, "return package.loaded.app.session.name"); }

    /** A click on the name in the top bar, once the window stands still and has the focus: true once the field
        over it has the keyboard. */
    bool OpenNameField()
    {
        juce::Rectangle<int> last;
        pumpUntil(
            [&] {
                const juce::Rectangle<int> now = OnScreen(x_, *window_);
                const bool still = now == last;
                last = now;
                return still && (wm_ == nullptr || (window_->getPeer() != nullptr && window_->getPeer()->isFocused()));
            },
            3000);
        const juce::Rectangle<int> name =
            Area(*editor_, "require('top_bar').controls(package.loaded.app.editor.parts.topBar).name");
        Click(OnScreen(x_, *editor_).getPosition() + name.getCentre());
        return pumpUntil(
            [] { return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr; },
            3000);
    }
};

TEST_P(DeadKeyInTheName, DeadAcuteThenETypesEAcute)
{
    const std::string why = kx4::testing::SetKeyboardLayout("de");
    ASSERT_EQ(why, "");
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    ASSERT_TRUE(OpenNameField()) << "the name field did not open";
    pump(300);

    // The field opens with the name selected: what is typed replaces it.
    x_.Type("Caf", pumpFor_);
    x_.Key(XK_dead_acute, pumpFor_);
    x_.Key(XK_e, pumpFor_);
    auto* field = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE(field, nullptr);
    const juce::String cafe = juce::String(juce::CharPointer_UTF8("Caf\xc3\xa9"));
    EXPECT_TRUE(pumpUntil([&] { return field->getText() == cafe; }, 3000)) << field->getText().toStdString();
    pump(200);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *editor_).withHeight(60)),
                   std::string("standalone/name_field_dead_key_") + (GetParam() ? "managed" : "bare") + ".png");

    x_.Key(XK_Return, pumpFor_);
    EXPECT_TRUE(pumpUntil([&] { return SessionName() == cafe.toStdString(); }, 3000)) << SessionName();
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DeadKeyInTheName, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
