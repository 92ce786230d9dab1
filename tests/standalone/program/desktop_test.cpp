// The program on a musician's desktop: a window manager (openbox, started by each test that wants one) frames and
// focuses its windows. The patch name takes typing there, the Setup dialog says why it opened and its drop-downs
// open with one click and leave nothing painted behind, a start on the Offline device looks for no other device,
// every factory patch shows whole at the window's first size, and the Open dialog shows its own colours down to
// its bottom row from the moment it appears. Driven through the X server with the pointer
// and the keys; where to click comes from the running editor's own scripts.

#include "standalone_fixture.h"

#include "gui/rack/rack_system.h"
#include "lua_host/gui/component/component_sets.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_calls.h"
#include "lua_widgets/tree_view/tree_view.h"
#include "platform/vst2/vst2_opcodes.h"
#include "standalone/in_process_engine.h"
#include "standalone/setup_menu.h"
#include "standalone/standalone_settings.h"
#include "support/image_differences.h"
#include "support/message_loop.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace standalone_test
{
namespace
{

using kx4::testing::DistinctColours;
using kx4::testing::SaveScreenshot;
using kx4::testing::WindowManager;
using kx4::testing::XDesktop;

/** The rack's view inside the editor: the viewport showing the rack system. */
juce::Viewport* RackView(juce::Component& editor)
{
    for (juce::Component* child : editor.getChildren())
        if (auto* view = dynamic_cast<juce::Viewport*>(child))
            if (dynamic_cast<VoltariumGUI::RackSystem*>(view->getViewedComponent()) != nullptr)
                return view;
    return nullptr;
}

/** The panels of the rack that reach outside what the view shows without scrolling, by name. */
std::string PanelsOutOfSight(juce::Viewport& view)
{
    const juce::Rectangle<int> seen(0, 0, view.getMaximumVisibleWidth(), view.getMaximumVisibleHeight());
    std::string outside;
    for (juce::Component* row : view.getViewedComponent()->getChildren())
        for (juce::Component* panel : row->getChildren())
            if (panel->isVisible() && !seen.contains(panel->getBounds() + row->getPosition()))
                outside += panel->getName().toStdString() + " at " +
                           (panel->getBounds() + row->getPosition()).toString().toStdString() + "; ";
    return outside;
}

class OnTheDesktop : public StandaloneFixture
{
protected:
    // No JACK server: the program plays on the Offline device, or finds its saved JACK device missing.
    OnTheDesktop() : StandaloneFixture(0) {}

    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (x_.get() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        ASSERT_TRUE(data_.createDirectory());
    }
    void TearDown() override { data_.deleteRecursively(); }

    void StartWindowManager()
    {
        wm_ = std::make_unique<WindowManager>();
        ASSERT_TRUE(wm_->isRunning()) << "openbox (package openbox) could not be started";
    }

    /** The window, its editor shown on the screen where the framework places it, and settled. */
    orx::LuaComponent* ShowEditor(std::unique_ptr<MainWindow>& window)
    {
        window = openWindow();
        orx::LuaComponent* editor = nullptr;
        pumpUntil([&] { return (editor = Editor()) != nullptr; }, 5000);
        if (editor == nullptr)
            return nullptr;
        // A musician clicks what the screen shows; on a loaded machine a window manager can take a while to show
        // a new window, and a click before that lands on the bare desktop.
        const bool shown = pumpUntil(
            [&] {
                return DistinctColours(x_.CaptureScreen().getClippedImage(editor->getScreenBounds())) > 3;
            },
            10000);
        EXPECT_TRUE(shown) << "the screen shows no editor at " << editor->getScreenBounds().toString()
                           << " (window " << (window->isMinimised() ? "minimised" : "not minimised") << ", at "
                           << window->getScreenBounds().toString() << ")";
        pump(800);
        return editor;
    }

    const std::function<void(int)> pumpFor = [](int milliseconds) { pump(milliseconds); };

    juce::File data_ = juce::File::createTempFile("kx4_desktop_data");
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data_.getFullPathName().toStdString()};
    XDesktop x_;
    std::unique_ptr<WindowManager> wm_;
};

// Under a window manager the first click into the window also focuses it; the name field it opens still takes the
// keys, and again for a second edit.
TEST_F(OnTheDesktop, ThePatchNameTakesTypingUnderAWindowManager)
{
    StartWindowManager();
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
    std::unique_ptr<MainWindow> window;
    orx::LuaComponent* editor = ShowEditor(window);
    ASSERT_NE(editor, nullptr);
    AEffect* effect = content(*window).getEffect();
    const std::vector<int> name = Numbers(RunLua(*editor, R"lua(
        local r = require('top_bar').controls(package.loaded.app.editor.parts.topBar).name
        return (r.x + math.floor(r.w / 2)) .. ',' .. (r.y + math.floor(r.h / 2)))lua"));
    ASSERT_EQ(name.size(), 2u);

    for (const std::string typed : {"Lead", "Lead Two"})
    {
        const juce::Point<int> at = editor->getScreenPosition() + juce::Point<int>(name[0], name[1]);
        x_.ClickScreen(at, pumpFor);
        // The field opens and keeps the focus once the manager's own focus change has come in after the click.
        EXPECT_TRUE(pumpUntil(
            [] { return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr; },
            3000))
            << "the name field did not open";
        pump(300);
        // The field opens with the whole name selected: the typing replaces it.
        x_.Type(typed, pumpFor);
        pump(200);
        SaveScreenshot(x_.CaptureScreen().getClippedImage(editor->getScreenBounds().withHeight(60)),
                       "standalone/desktop_name_typed.png");
        x_.Key(XK_Return, pumpFor);
        EXPECT_TRUE(pumpUntil([&] { return Patch(effect).find("name=\"" + typed + "\"") != std::string::npos; },
                              3000))
            << "the name field took no keys; the patch is named "
            << RunLua(*editor, "return package.loaded.app.session.name");
    }
    window.reset();
}

// The window shows once, at its own size and place, with the editor in it: never first as an empty square in the
// screen's corner while the engine starts, where a click of a quick hand would land on nothing. Seen in the
// server's own events, so that a start however quick or slow shows it.
TEST_F(OnTheDesktop, TheWindowShowsOnlyWhenItIsReady)
{
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
    const Window root = DefaultRootWindow(x_.get());
    XSelectInput(x_.get(), root, SubstructureNotifyMask);
    XSync(x_.get(), True);
    std::unique_ptr<MainWindow> window = openWindow();
    ASSERT_TRUE(pumpUntil([&] { return Editor() != nullptr; }, 5000));
    pump(300);
    XSync(x_.get(), False);
    XSelectInput(x_.get(), root, NoEventMask);
    const auto handle = reinterpret_cast<Window>(window->getPeer()->getNativeHandle());
    std::string shown; // each map of the window, and each change of its size or place after the first
    bool mapped = false;
    while (XPending(x_.get()) > 0)
    {
        XEvent event{};
        XNextEvent(x_.get(), &event);
        if (event.type == MapNotify && event.xmap.window == handle)
        {
            shown += "mapped; ";
            mapped = true;
        }
        else if (event.type == ConfigureNotify && event.xconfigure.window == handle && mapped)
            shown += "then " + std::to_string(event.xconfigure.width) + "x" + std::to_string(event.xconfigure.height) +
                     " at " + std::to_string(event.xconfigure.x) + "," + std::to_string(event.xconfigure.y) + "; ";
    }
    EXPECT_EQ(shown, "mapped; ");
    window.reset();
}

// Each factory patch, loaded through the editor's own command, shows every panel without scrolling at the
// window's first size; the keyboard strip below the rack holds the keyboard and no empty box.
TEST_F(OnTheDesktop, EveryFactoryPatchShowsWholeAtTheFirstWindowSize)
{
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
    std::unique_ptr<MainWindow> window;
    orx::LuaComponent* editor = ShowEditor(window);
    ASSERT_NE(editor, nullptr);
    juce::Viewport* view = RackView(*editor);
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> names = {"Init", "Bass", "Pad", "Sequence"};
    ASSERT_EQ(RunLua(*editor, "return table.concat(require('factory_patches').names(), ',')"), "Init,Bass,Pad,Sequence");
    for (const std::string& name : names)
    {
        RunLua(*editor, "local factory = require 'factory_patches'\n"
                     "package.loaded.app.commands:openFile(factory.path('" + name + "'))");
        ASSERT_TRUE(pumpUntil([&] { return Patch(content(*window).getEffect()).find("name=\"" + name + "\"") !=
                                           std::string::npos; }, 3000));
        pump(600);
        SaveScreenshot(x_.CaptureScreen().getClippedImage(editor->getScreenBounds()),
                       "standalone/factory_" + name + ".png");
        view = RackView(*editor);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getViewPosition(), juce::Point<int>()) << name;
        EXPECT_EQ(PanelsOutOfSight(*view), "") << name << " does not show whole in a rack view of "
                                               << view->getWidth() << " x " << view->getHeight();
    }
    const std::vector<int> strip = Numbers(RunLua(*editor, R"lua(
        local k = package.loaded.app.editor.parts.keyboard
        return k and (k.x .. ',' .. k.y .. ',' .. k.w .. ',' .. k.h) or '')lua"));
    ASSERT_EQ(strip.size(), 4u) << "no keyboard strip";
    SaveScreenshot(x_.CaptureScreen().getClippedImage(
                       juce::Rectangle<int>(strip[0], strip[1], strip[2], strip[3]) + editor->getScreenPosition()),
                   "standalone/keyboard_strip.png");
    window.reset();
}

class OpenDialog : public OnTheDesktop, public ::testing::WithParamInterface<std::tuple<bool, float>>
{
protected:
    ~OpenDialog() override { juce::Desktop::getInstance().setGlobalScaleFactor(1.0f); }
};

// Open from the patch menu, with and without a window manager and at a whole and a fractional desktop scale: from
// the first moment the server shows the browser's window, its bottom rows are the browser's own grey, never the
// white of a window nothing has painted yet. A click on a folder of My Patches opens it, and shows the patch inside.
TEST_P(OpenDialog, ShowsItsOwnColoursDownToItsBottomRowFromTheFirstMoment)
{
    const auto [managed, scale] = GetParam();
    if (managed)
        StartWindowManager();
    juce::Desktop::getInstance().setGlobalScaleFactor(scale);
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
    const juce::File inFolder = data_.getChildFile("Orrexa/Voltarium KX-4/Patches/Basses/Sub Bass.llon");
    ASSERT_TRUE(inFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE(inFolder.replaceWithText("{}"));
    std::unique_ptr<MainWindow> window;
    orx::LuaComponent* editor = ShowEditor(window);
    ASSERT_NE(editor, nullptr);
    const std::vector<int> n = Numbers(RunLua(*editor, R"lua(
        local r = require('top_bar').controls(package.loaded.app.editor.parts.topBar).menu
        local bar = require('editor_theme').colours.bar
        local cancel = require('patch_browser').controls().cancel
        return (r.x + math.floor(r.w / 2)) .. ',' .. (r.y + math.floor(r.h / 2)) .. ',' ..
          math.floor(bar / 0x1000000) .. ',' .. math.floor(bar / 0x10000) % 256 .. ',' .. math.floor(bar / 0x100) % 256
          .. ',' .. (cancel.x + math.floor(cancel.w / 2)) .. ',' .. (cancel.y + math.floor(cancel.h / 2)))lua"));
    ASSERT_EQ(n.size(), 7u);
    const juce::Colour grey(static_cast<juce::uint8>(n[2]), static_cast<juce::uint8>(n[3]),
                            static_cast<juce::uint8>(n[4]));
    x_.FocusFollowsPointer();

    // The patch menu, then its second item, Open (17-pixel items after a 2-pixel border and a 3-pixel spacer).
    auto& desktop = juce::Desktop::getInstance();
    const int before = desktop.getNumComponents();
    // A point of a component on the screen, from a point in it.
    const auto at = [&](juce::Component& component, juce::Point<float> inside) {
        return OnScreen(x_, component).getPosition() + (inside * ScreenScale(component)).toInt();
    };
    x_.ClickScreen(at(*editor, {float(n[0]), float(n[1])}), pumpFor);
    ASSERT_TRUE(pumpUntil([&] { return desktop.getNumComponents() > before; }, 3000)) << "no patch menu";
    pump(200);
    juce::Component& menu = *desktop.getComponent(desktop.getNumComponents() - 1);
    const juce::Point<int> open = at(menu, {40.0f, 2 + 3 + 17 + 8});
    XTestFakeMotionEvent(x_.get(), -1, open.x, open.y, CurrentTime);
    XFlush(x_.get());
    pump(80);
    XTestFakeButtonEvent(x_.get(), Button1, True, CurrentTime);
    XFlush(x_.get());
    pump(30);
    XTestFakeButtonEvent(x_.get(), Button1, False, CurrentTime);
    XFlush(x_.get());

    // Every look from the first one the server can give: the bottom rows, all of them in the browser's grey.
    int looks = 0;
    std::string notGrey;
    juce::Image shot;
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < 1500 && notGrey.empty())
    {
        pump(10);
        juce::DialogWindow* dialog = OpenPatchWindow();
        if (dialog == nullptr || dialog->getPeer() == nullptr)
            continue;
        const auto handle = reinterpret_cast<Window>(dialog->getPeer()->getNativeHandle());
        XWindowAttributes a{};
        if (XGetWindowAttributes(x_.get(), handle, &a) == 0 || a.map_state != IsViewable)
            continue;
        ++looks;
        shot = x_.Capture(handle, a.width, a.height);
        for (int y = std::max(a.height - 8, 0); y < a.height && notGrey.empty(); ++y)
            for (int x = 0; x < a.width && notGrey.empty(); ++x)
                if (const juce::Colour c = shot.getPixelAt(x, y);
                    std::abs(c.getRed() - grey.getRed()) + std::abs(c.getGreen() - grey.getGreen()) +
                        std::abs(c.getBlue() - grey.getBlue()) > 12)
                    notGrey = "(" + std::to_string(x) + ", " + std::to_string(y) + ") of " + std::to_string(a.width) +
                              " x " + std::to_string(a.height) + " is " + c.toDisplayString(false).toStdString() +
                              " in look " + std::to_string(looks);
    }
    const std::string name = std::string("standalone/open_dialog_") + (managed ? "managed_" : "bare_") +
                             std::to_string(static_cast<int>(scale * 100)) + ".png";
    SaveScreenshot(shot, name);
    ASSERT_GT(looks, 0) << "the browser never showed";
    EXPECT_EQ(notGrey, "") << "see " << name;

    // A click on the folder in My Patches opens it; the patch in it shows on the row below, inside the view. The
    // rows are looked for afresh each time: the browser may build them anew when a folder opens.
    juce::DialogWindow* dialog = OpenPatchWindow();
    ASSERT_NE(dialog, nullptr);
    orx::TreeView* view = TreeViewIn(*dialog);
    ASSERT_NE(view, nullptr);
    juce::OrxTreeViewItem* folder = RowWithText(*view, "Basses");
    ASSERT_NE(folder, nullptr) << "no Basses folder in My Patches";
    ASSERT_FALSE(folder->isOpen());
    x_.ClickScreen(at(*view, folder->getItemPosition(true).toFloat().getCentre()), pumpFor);
    const auto shown = [&] {
        juce::OrxTreeViewItem* opened = RowWithText(*view, "Basses");
        juce::OrxTreeViewItem* patch = RowWithText(*view, "Sub Bass");
        return opened != nullptr && opened->isOpen() && patch != nullptr &&
               patch->getRowNumberInTree() == opened->getRowNumberInTree() + 1 &&
               view->getLocalBounds().contains(patch->getItemPosition(true));
    };
    EXPECT_TRUE(pumpUntil(shown, 3000)) << "a click on the folder did not show the patch in it";
    pump(300);
    const auto handle = reinterpret_cast<Window>(dialog->getPeer()->getNativeHandle());
    XWindowAttributes a{};
    ASSERT_NE(XGetWindowAttributes(x_.get(), handle, &a), 0);
    SaveScreenshot(x_.Capture(handle, a.width, a.height), name.substr(0, name.size() - 4) + "_folder_open.png");

    // Cancel closes it.
    x_.ClickScreen(at(*dialog->getContentComponent(), {float(n[5]), float(n[6])}), pumpFor);
    EXPECT_TRUE(pumpUntil([] { return OpenPatchWindow() == nullptr; }, 3000)) << "Cancel left the browser open";
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OpenDialog,
                         ::testing::Combine(::testing::Values(false, true), ::testing::Values(1.0f, 1.25f)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Managed" : "Bare") + "At" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param) * 100));
                         });

using kx4::testing::DifferingPixels;

// Under a window manager, a drop-down of the Setup dialog opens with one click of the pointer, every time, and the
// choice made in it leaves nothing of the list painted over the dialog.
TEST_F(OnTheDesktop, TheSetupDialogsDropDownsOpenWithOneClickAndLeaveNoPaintBehind)
{
    StartWindowManager();
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
    std::unique_ptr<MainWindow> window;
    ASSERT_NE(ShowEditor(window), nullptr);
    content(*window).showAudioMidiSetup();
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() != nullptr; }, 3000));
    pump(800);
    juce::DialogWindow* dialog = findSetupDialog();
    juce::Component& form = *dialog->getContentComponent();
    const auto dialogWindow = reinterpret_cast<Window>(dialog->getPeer()->getNativeHandle());
    // Where a part of the form is on the screen: the window manager placed and framed the dialog.
    const auto onScreen = [&](juce::Component& part) {
        return dialog->getLocalArea(&part, part.getLocalBounds()) + x_.ScreenPosition(dialogWindow);
    };
    for (const char* label : {"Buffer Size", "Sample Rate", "Buffer Size"})
    {
        juce::ComboBox* box = BoxAfter(form, label);
        ASSERT_NE(box, nullptr) << label;
        const int before = box->getSelectedItemIndex();
        const int parts = form.getNumChildComponents();
        x_.ClickScreen(onScreen(*box).getCentre(), pumpFor);
        pump(300);
        // The list opens inside the form, below its box.
        ASSERT_TRUE(box->isPopupActive() && form.getNumChildComponents() > parts)
            << label << ": one click opened no list";
        juce::Component& shownList = *form.getChildComponent(form.getNumChildComponents() - 1);
        const juce::Rectangle<int> list = onScreen(shownList);
        EXPECT_LE(std::abs(list.getY() - onScreen(*box).getBottom()), 4) << label << ": the list is not below its box";
        SaveScreenshot(x_.CaptureScreen().getClippedImage(onScreen(form).getUnion(list)),
                       "standalone/setup_drop_down.png");

        // The next item of the list (or the one before, from the last).
        const int count = box->getNumItems();
        const int next = before + 1 < count ? before + 1 : before - 1;
        const int itemHeight = list.getHeight() / std::max(count, 1);
        x_.ClickScreen({list.getCentreX(), list.getY() + itemHeight * next + itemHeight / 2}, pumpFor);
        ASSERT_TRUE(pumpUntil([&] { return !box->isPopupActive(); }, 3000)) << label;
        EXPECT_EQ(box->getSelectedItemIndex(), next) << label;
        const juce::Rectangle<int> shown = onScreen(form);
        const juce::Rectangle<int> under = list.getIntersection(shown);
        // The server shows the repaint some time later under load; a list that left its paint never goes.
        const auto leftOver = [&] {
            const juce::Image painted = form.createComponentSnapshot(under - shown.getPosition());
            return DifferingPixels(x_.CaptureScreen().getClippedImage(under), painted);
        };
        pumpUntil([&] { return leftOver() < under.getWidth(); }, 3000);
        EXPECT_LT(leftOver(), under.getWidth()) << label << ": the list left its paint";
        SaveScreenshot(x_.CaptureScreen().getClippedImage(shown), "standalone/setup_after_choice.png");
    }
    findSetupDialog()->exitModalState(0);
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    window.reset();
}

// A start on the saved Offline device plays at once and asks the system for no device or MIDI input: no JACK
// client, no ALSA sequencer, so nothing on the terminal. The Setup dialog offers the system's devices when asked.
TEST_F(OnTheDesktop, AnOfflineStartLooksForNoOtherDeviceUntilTheSetupDialogOpens)
{
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto window = openWindow();
    ProbedContent& host = content(*window);
    orx::AudioMidiSetup& setup = host.getAudioMidiSetup();
    const bool playing = pumpUntil([&] { return host.blocks > 20; });
    pump(1500); // the MIDI inputs would be looked for again by now
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_TRUE(playing);
    EXPECT_EQ(findSetupDialog(), nullptr);
    EXPECT_EQ(setup.getDeviceTypeNames(), std::vector<std::string>{"Offline"});
    EXPECT_EQ(juce::String(printed).toLowerCase().indexOf("jack"), -1) << printed;
    EXPECT_EQ(printed.find("ALSA"), std::string::npos) << printed;

    host.showAudioMidiSetup();
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() != nullptr; }, 3000));
    const std::vector<std::string> families = setup.getDeviceTypeNames();
    EXPECT_GE(families.size(), 2u);
    EXPECT_EQ(families.back(), "Offline");
    EXPECT_NE(std::find(families.begin(), families.end(), "JACK"), families.end());
    EXPECT_EQ(setup.getDeviceManager().getCurrentAudioDeviceType(), "Offline");
    EXPECT_GT(host.blocks.load(), 20);
    findSetupDialog()->exitModalState(0);
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    window.reset();

    // The saved choice is kept.
    std::ostringstream errors;
    EXPECT_EQ(orx::readStandaloneSettingsFile(settingsFile(), errors).settings.audioDevice, "Offline");
}

} // namespace
} // namespace standalone_test
