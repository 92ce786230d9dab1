// What a menu, dialog or message box covered shows the main window again once it is uncovered: while the next window
// is up, right after a box closes, and when a dialog shrinks, with and without a window manager, and with the
// pointer kept still, as a person reading the screen keeps it. Nothing here wakes the program: a test that moved
// the pointer, or sent the program events, would hide the fault it looks for.

#include "patch_menu_fixture.h"

#include "standalone/setup_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

namespace standalone_test
{
namespace
{

// The Patch menu's items as MenuItem counts them (the menu window's first child is no item).
constexpr int kNew = 1;
constexpr int kOpen = 2;
constexpr int kSaveAs = 4;

enum class Case
{
    saveAsAfterMenu,
    unsavedQuestionCancelled,
    setupShrinks,
    openDialogFirstShow,
    scriptMessageBox,
};

const char* NameOf(Case c)
{
    switch (c)
    {
    case Case::saveAsAfterMenu:
        return "SaveAsAfterMenu";
    case Case::unsavedQuestionCancelled:
        return "UnsavedQuestionCancelled";
    case Case::setupShrinks:
        return "SetupShrinks";
    case Case::openDialogFirstShow:
        return "OpenDialogFirstShow";
    case Case::scriptMessageBox:
        return "ScriptMessageBox";
    }
    return "";
}

void PrintTo(Case c, std::ostream* out)
{
    *out << NameOf(c);
}

/** Runs the message loop without waking the program. */
void Quietly(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

/** Whether two colours differ by more than a little. */
bool Differ(juce::Colour p, juce::Colour q)
{
    return std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
               std::abs(p.getBlue() - q.getBlue()) >
           48;
}

class UncoveredAreas : public PatchMenuAndBrowser, public ::testing::WithParamInterface<std::tuple<Case, bool>>
{
protected:
    /** The screen area of a window with its window manager's frame, when it has one. */
    juce::Rectangle<int> Framed(juce::Component& window) const
    {
        const juce::Rectangle<int> own = OnScreen(x_, window);
        juce::Rectangle<int> frame = own;
        for (const juce::Rectangle<int>& top : x_.TopLevelWindows())
            if (top.contains(own) && top.getWidth() < own.getWidth() + 40 && top.getHeight() < own.getHeight() + 80)
                frame = top;
        return frame;
    }

    /** Takes what the editor shows now, as the "before" of a window about to cover it. */
    void Remember()
    {
        editorOnScreen_ = OnScreen(x_, *editor_);
        before_ = hand_.Capture(editorOnScreen_);
    }

    /** The pixels of `screen` (clipped to the editor, less `covered`) that show neither what was there before nor
        what the editor paints there now; a screenshot of the editor with its surroundings is saved. */
    int Stale(juce::Rectangle<int> screen, juce::Rectangle<int> covered = {})
    {
        const juce::Rectangle<int> area = screen.getIntersection(editorOnScreen_);
        const juce::Image shown = hand_.Capture(editorOnScreen_);
        const juce::Image painted = editor_->createComponentSnapshot(editor_->getLocalBounds());
        const auto [which, managed] = GetParam();
        kx4::testing::SaveScreenshot(shown, std::string("standalone/uncovered_") + NameOf(which) +
                                                (managed ? "_managed" : "_bare") + ".png");
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                if (covered.contains(x, y))
                    continue;
                const int i = x - editorOnScreen_.getX(), j = y - editorOnScreen_.getY();
                const juce::Colour now = shown.getPixelAt(i, j);
                if (Differ(now, before_.getPixelAt(i, j)) && Differ(now, painted.getPixelAt(i, j)))
                    ++count;
            }
        return count;
    }

    /** Clicks without waking the program afterwards. */
    void ClickQuietly(juce::Point<int> screen) { x_.ClickScreen(screen, quiet_); }

    /** Patch, then the menu's item with that index; what the menu covered on the screen. */
    juce::Rectangle<int> ChooseFromPatchMenu(int index, const std::function<void()>& lineUp)
    {
        juce::Component* menu = OpenPatchMenu();
        if (menu == nullptr)
            return {};
        menuArea_ = OnScreen(x_, *menu);
        juce::Component* item = MenuItem(*menu, index);
        if (item == nullptr)
            return {};
        const juce::Point<int> at = OnScreen(x_, *item).getCentre();
        lineUp();
        ClickQuietly(at);
        return menuArea_;
    }

    /** Waits (quietly) until a modal window has been on the screen for a while. */
    template <typename Window>
    std::function<bool()> ShownForAWhile()
    {
        return [this, since = std::make_shared<juce::uint32>(0)] {
            if (dialogs_test::ShowingModal<Window>() == nullptr)
                return false;
            if (*since == 0)
                *since = juce::Time::getMillisecondCounter();
            return juce::Time::getMillisecondCounter() - *since > kSettle;
        };
    }

    static constexpr juce::uint32 kSettle = 700;
    static constexpr int kLimit = 20;

    // JACK is chosen with no server: none may be started behind the test's back.
    ScopedEnvironment noAutostart_{"JACK_NO_START_SERVER", "1"};
    const std::function<void(int)> quiet_ = [](int milliseconds) { Quietly(milliseconds); };
    dialogs_test::Steps steps_{hand_};
    juce::Rectangle<int> editorOnScreen_;
    juce::Rectangle<int> menuArea_;
    juce::Image before_;
};

TEST_P(UncoveredAreas, ShowTheMainWindowAgain)
{
    const auto [which, managed] = GetParam();
    Start(managed);
    ASSERT_NE(editor_, nullptr);
    int stale = -1;
    juce::Rectangle<int> where;

    switch (which)
    {
    case Case::saveAsAfterMenu: {
        // The save dialog comes up over what the menu covered; the rest of the menu's place shows the editor.
        Remember();
        const juce::Rectangle<int> menu = ChooseFromPatchMenu(kSaveAs, [&] {
            steps_.When(ShownForAWhile<juce::FileChooserDialogBox>(), [&] {
                auto* box = dialogs_test::ShowingModal<juce::FileChooserDialogBox>();
                where = menuArea_;
                stale = Stale(menuArea_, Framed(*box));
                box->exitModalState(0);
            });
        });
        ASSERT_FALSE(menu.isEmpty()) << "no Patch menu";
        break;
    }
    case Case::unsavedQuestionCancelled: {
        // Patch, New over unsaved changes, Cancel; the pointer stays on Cancel's place.
        RunLua(*editor_, "package.loaded.app.session.rename('Lead')");
        pump(300);
        Remember();
        juce::Rectangle<int> box;
        ChooseFromPatchMenu(kNew, [&] {
            steps_.When(ShownForAWhile<juce::AlertWindow>(), [&] {
                auto* question = dialogs_test::ShowingModal<juce::AlertWindow>();
                box = Framed(*question);
                if (juce::Button* cancel = dialogs_test::FindButton(*question, "Cancel"))
                    hand_.Click(dialogs_test::ScreenCentre(*cancel));
            });
        });
        ASSERT_TRUE(steps_.AllTaken()) << "no question over the unsaved changes";
        Quietly(static_cast<int>(kSettle));
        where = box;
        stale = Stale(box);
        break;
    }
    case Case::setupShrinks: {
        // Offline, then JACK (which has no server here and says so at the dialog's top), then Offline again.
        Remember();
        RunLua(*editor_, "platformGUI.showAudioAndMidiSetup()");
        ASSERT_TRUE(pumpUntil([] { return findSetupDialog() != nullptr; }, 3000));
        juce::DialogWindow* dialog = findSetupDialog();
        auto* form = dynamic_cast<orx::SetupMenu*>(dialog->getContentComponent());
        ASSERT_NE(form, nullptr);
        const int openedAt = dialog->getHeight();
        juce::ComboBox* types = BoxAfter(*form, "Audio Device");
        ASSERT_NE(types, nullptr);
        ASSERT_TRUE(Choose(*types, "JACK"));
        pumpUntil([&] { return dialog->getHeight() > openedAt; }, 3000);
        Quietly(300);
        const juce::Rectangle<int> tall = Framed(*dialog);
        ASSERT_GT(dialog->getHeight(), openedAt) << "JACK without a server says nothing at the dialog's top";
        ASSERT_TRUE(Choose(*types, "Offline"));
        const auto end = juce::Time::getMillisecondCounter() + kSettle;
        while (juce::Time::getMillisecondCounter() < end)
            Quietly(20);
        EXPECT_EQ(dialog->getHeight(), openedAt) << "Offline is one height, however it was reached";
        where = tall;
        stale = Stale(tall, Framed(*dialog));
        dialog->exitModalState(0);
        pumpUntil([] { return findSetupDialog() == nullptr; }, 3000);
        break;
    }
    case Case::openDialogFirstShow: {
        // The browser's first show after the start: around it the editor, not a band of the dialogs' grey.
        Remember();
        const juce::Rectangle<int> menu = ChooseFromPatchMenu(kOpen, [] {});
        ASSERT_FALSE(menu.isEmpty()) << "no Patch menu";
        ASSERT_TRUE(pumpUntil([] { return OpenPatchWindow() != nullptr; }, 3000));
        const auto end = juce::Time::getMillisecondCounter() + kSettle;
        while (juce::Time::getMillisecondCounter() < end)
            Quietly(20);
        juce::DialogWindow* browser = OpenPatchWindow();
        ASSERT_NE(browser, nullptr);
        const juce::Rectangle<int> frame = Framed(*browser);
        where = frame.expanded(40);
        stale = Stale(where.getUnion(menu), frame);
        RunLua(*editor_, "package.loaded.app.browser:finish(nil)");
        break;
    }
    case Case::scriptMessageBox: {
        // A script's box, answered with OK; the pointer stays where OK was.
        Remember();
        juce::Rectangle<int> box;
        steps_.When(ShownForAWhile<juce::AlertWindow>(), [&] {
            auto* shown = dialogs_test::ShowingModal<juce::AlertWindow>();
            box = Framed(*shown);
            if (juce::Button* ok = dialogs_test::FindButton(*shown, "OK"))
                hand_.Click(dialogs_test::ScreenCentre(*ok));
        });
        RunLua(*editor_, "platformGUI.showMessageBox('Note', 'A message from a script.')");
        ASSERT_TRUE(steps_.AllTaken()) << "no message box";
        Quietly(static_cast<int>(kSettle));
        where = box;
        stale = Stale(box);
        break;
    }
    }
    EXPECT_TRUE(steps_.AllTaken());
    EXPECT_FALSE(where.isEmpty());
    EXPECT_GE(stale, 0) << "nothing was looked at";
    EXPECT_LT(stale, kLimit) << stale << " pixels of " << where.toString()
                             << " show neither the editor nor what was there before; see the screenshot "
                             << "standalone/uncovered_" << NameOf(which) << (managed ? "_managed" : "_bare") << ".png";
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, UncoveredAreas,
                         ::testing::Combine(::testing::Values(Case::saveAsAfterMenu, Case::unsavedQuestionCancelled,
                                                              Case::setupShrinks, Case::openDialogFirstShow,
                                                              Case::scriptMessageBox),
                                            ::testing::Values(false, true)),
                         [](const auto& info) {
                             return std::string(NameOf(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "Managed" : "Bare");
                         });

} // namespace
} // namespace standalone_test
