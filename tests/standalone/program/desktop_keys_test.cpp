// The program's keys through the X server, as a person types them, bare and under a window manager, with no click
// into the window first: Ctrl+Q asks over unsaved changes and quits, Ctrl+S saves, Ctrl+Z and Ctrl+Y undo and
// redo, while Ctrl+Z in the name field undoes only the typing; the Patch menu shows the keys. The computer keyboard
// plays the on-screen keyboard: the key lights and sounds, its auto-repeat plays no second note, and the note stops
// when the window loses the focus or the name field opens, with the key still held; a key plays by its place on the
// keyboard, the same note on a US, German, French and Dvorak layout.

#include "patch_menu_fixture.h"

#include "gui/buttons/momentary_button.h"
#include "modules/panels/computer_keyboard.h"
#include "modules/panels/on_screen_small_keyboard_gui.h"
#include "standalone/product_name.h"
#include "support/component_search.h"
#include "support/keyboard_layout.h"

#include <X11/XKBlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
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
using kx4::testing::SaveScreenshot;

/** The loudest sample the engine rendered over the next while. */
float PeakOver(ProbedContent& content, int milliseconds)
{
    StandaloneFixture::pump(50);
    content.peak = 0.0f;
    StandaloneFixture::pump(milliseconds);
    return content.peak.load();
}

/** The key code of the key that the server's keyboard names so ("AB01"), 0 when none has that name. */
KeyCode KeyNamed(Display* display, const char* name)
{
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr)
        return 0;
    KeyCode found = 0;
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr)
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && found == 0; ++code)
            if (std::strncmp(keyboard->names->keys[code].name, name, XkbKeyNameLength) == 0)
                found = static_cast<KeyCode>(code);
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

/** The program's content, with its end counted instead of ending the test. */
class QuitCountingContent : public ProbedContent
{
public:
    void quitProgram() override { ++quits; }
    int quits = 0;
};

/** Records each key event that reaches the editor's window, and what the on-screen key shows as it arrives. */
class KeyEventLog final : public juce::KeyListener
{
public:
    explicit KeyEventLog(VoltariumGUI::MomentaryButton* watched) : watched_(watched) {}

    bool keyPressed(const juce::KeyPress&, juce::Component*) override
    {
        ++presses;
        Look();
        return false;
    }
    bool keyStateChanged(bool, juce::Component*) override
    {
        Look();
        return false;
    }

    int presses = 0;
    /** Times the watched key was found let go between two events after it was first held. */
    int gaps = 0;

private:
    void Look()
    {
        const bool held = watched_ != nullptr && watched_->IsHeld();
        if (wasHeld_ && !held && juce::KeyPress::isKeyCurrentlyDown('v'))
            ++gaps;
        wasHeld_ = wasHeld_ || held;
    }

    VoltariumGUI::MomentaryButton* watched_;
    bool wasHeld_ = false;
};

class DesktopKeysInTheWindow : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
protected:
    ~DesktopKeysInTheWindow() override
    {
        if (x_.get() == nullptr) // skipped: no display
            return;
        for (KeySym key : held_)
            XTestFakeKeyEvent(x_.get(), XKeysymToKeycode(x_.get(), key), False, CurrentTime);
        XFlush(x_.get());
    }

    std::string Desktop() const { return GetParam() ? "managed" : "bare"; }

    /** The program's window, its engine playing, the pointer resting over the rack, and nothing clicked. */
    void Open()
    {
        if (GetParam())
        {
            wm_ = std::make_unique<kx4::testing::WindowManager>();
            ASSERT_TRUE(wm_->isRunning()) << "openbox (package openbox) could not be started";
        }
        window_ = std::make_unique<MainWindow>(orx::kStandaloneProductName, [this] {
            auto made = std::make_unique<QuitCountingContent>();
            content_ = made.get();
            return made;
        });
        ASSERT_TRUE(pumpUntil([&] { return (editor_ = Editor()) != nullptr; }, 5000));
        ASSERT_TRUE(pumpUntil([&] { return content_->blocks > 20; })) << "the Offline device is not playing";
        // Without a window manager the keys go where the pointer is, until the program takes the focus.
        const juce::Rectangle<int> rack = OnScreen(x_, *editor_);
        XTestFakeMotionEvent(x_.get(), -1, rack.getCentreX(), rack.getY() + rack.getHeight() / 3, CurrentTime);
        XFlush(x_.get());
        EXPECT_TRUE(pumpUntil([&] { return editor_->hasKeyboardFocus(true); }, 5000))
            << "the editor did not get the keyboard on its own";
        pump(300);
        menuButton_ = Area(*editor_, "require('top_bar').controls(package.loaded.app.editor.parts.topBar).menu");
    }

    void Key(KeySym key, bool down)
    {
        XTestFakeKeyEvent(x_.get(), XKeysymToKeycode(x_.get(), key), down ? True : False, CurrentTime);
        XFlush(x_.get());
        if (down)
            held_.push_back(key);
        else
            held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
    }

    /** The key with Ctrl (and Shift) held, pressed and let go. */
    void Ctrl(KeySym key, bool shift = false)
    {
        hand_.Key(key, true, shift);
        pump(200);
    }

    std::string Lua(const std::string& chunk) { return RunLua(*editor_, chunk); }
    /** The steps undo would take back, -1 when the engine does not say. */
    int UndoSteps()
    {
        const std::string steps = Lua("return tostring(#voltariumSynth.undoRedoManager:GetUndoItemList())");
        return !steps.empty() && std::isdigit(static_cast<unsigned char>(steps[0])) ? std::stoi(steps) : -1;
    }
    bool Modified() { return Lua("return tostring(package.loaded.app.session.isModified())") == "true"; }

    /** Once the question is on the screen, a click on its button with that text. */
    void Answer(const char* button)
    {
        steps_.When([] { return ShowingModal<juce::AlertWindow>() != nullptr; },
                    [this, button] {
                        auto* box = ShowingModal<juce::AlertWindow>();
                        if (juce::Button* found = FindButton(*box, button))
                            hand_.Click(ScreenCentre(*found));
                        else
                            ADD_FAILURE() << "no button " << button;
                    });
    }

    VoltariumGUI::OnScreenSmallKeyboardGUI* Keyboard()
    {
        return kx4::testing::FindComponent<VoltariumGUI::OnScreenSmallKeyboardGUI>(*editor_);
    }

    /** What the screen shows of the keyboard's panel. */
    void SaveKeyboardScreenshot(const std::string& name)
    {
        if (auto* keyboard = Keyboard())
            SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *keyboard).expanded(40, 10)), name);
    }

    QuitCountingContent* content_ = nullptr;
    dialogs_test::Steps steps_{hand_};
    std::vector<KeySym> held_;
};

TEST_P(DesktopKeysInTheWindow, CtrlQAndThePatchMenusQuitAskOverUnsavedChangesAndQuit)
{
    Open();
    ASSERT_NE(editor_, nullptr);
    Lua("package.loaded.app.commands:rename('Lead')");
    ASSERT_TRUE(Modified());

    // The menu ends with Quit, and shows the keys of its items.
    juce::Component* menu = OpenPatchMenu();
    ASSERT_NE(menu, nullptr);
    SaveScreenshot(
        x_.CaptureScreen().getClippedImage(OnScreen(x_, *menu).getUnion(OnScreen(x_, *editor_).withHeight(60))),
        "standalone/patch_menu_keys_" + Desktop() + ".png");
    std::vector<juce::Component*> items;
    for (juce::Component* child : menu->getChildren())
        if (child->isVisible())
            items.push_back(child);
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->getY() < b->getY(); });
    ASSERT_GE(items.size(), 2u);
    Answer("Cancel");
    Click(OnScreen(x_, *items[items.size() - 2]).getCentre()); // the last item, above the closing spacer
    // The question runs inside the quit request's own message, which has ended, quitting or not, once the box is
    // gone and this loop turns again.
    EXPECT_TRUE(pumpUntil([&] { return steps_.AllTaken() && juce::Component::getNumCurrentlyModalComponents() == 0; },
                          8000))
        << "Quit asked nothing";
    EXPECT_EQ(content_->quits, 0) << "Cancel quit";

    // Ctrl+Q asks the same; Discard quits.
    Answer("Discard");
    Ctrl(XK_q);
    EXPECT_TRUE(pumpUntil([&] { return content_->quits == 1; }, 8000)) << "Ctrl+Q did not quit";
    EXPECT_TRUE(steps_.AllTaken()) << "Ctrl+Q quit without asking";
}

TEST_P(DesktopKeysInTheWindow, CtrlSSavesAndCtrlZAndCtrlYUndoAndRedoTheRack)
{
    Open();
    ASSERT_NE(editor_, nullptr);
    // A patch of one's own, opened from its file, and one module added: a change to undo and save.
    const juce::File file = data_.getChildFile("Orrexa/Voltarium KX-4/Patches/Keys.llon");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText(Lua("return require('patch_entry').add(package.loaded.app.session.engineText(), "
                                         "{ name = 'Keys', cableLevel = 255 })")));
    Lua("package.loaded.app.commands:openFile('" + file.getFullPathName().toStdString() + "')");
    ASSERT_EQ(Lua("return package.loaded.app.session.name"), "Keys");
    const juce::String before = file.loadFileAsString();
    ASSERT_EQ(Lua("return tostring(select(1, voltariumSynth.getRunningDocument():CreateNewModule('LFO', -1, "
                  "false)))"),
              "true");
    ASSERT_EQ(UndoSteps(), 1);

    Ctrl(XK_z);
    EXPECT_TRUE(pumpUntil([&] { return UndoSteps() == 0; }, 3000)) << "Ctrl+Z undid nothing";
    Ctrl(XK_z, true);
    EXPECT_TRUE(pumpUntil([&] { return UndoSteps() == 1; }, 3000)) << "Ctrl+Shift+Z redid nothing";
    Ctrl(XK_z);
    ASSERT_TRUE(pumpUntil([&] { return UndoSteps() == 0; }, 3000));
    Ctrl(XK_y);
    EXPECT_TRUE(pumpUntil([&] { return UndoSteps() == 1; }, 3000)) << "Ctrl+Y redid nothing";

    ASSERT_TRUE(pumpUntil([&] { return Modified(); }, 3000));
    Ctrl(XK_s);
    EXPECT_TRUE(pumpUntil([&] { return !Modified(); }, 3000)) << "Ctrl+S saved nothing";
    EXPECT_NE(file.loadFileAsString(), before);
    EXPECT_EQ(Lua("return package.loaded.app.session.file"), file.getFullPathName().toStdString());
}

TEST_P(DesktopKeysInTheWindow, CtrlZInTheNameFieldUndoesTheTypingAndLeavesTheRackAlone)
{
    Open();
    ASSERT_NE(editor_, nullptr);
    ASSERT_EQ(Lua("return tostring(select(1, voltariumSynth.getRunningDocument():CreateNewModule('LFO', -1, "
                  "false)))"),
              "true");
    const std::string name = Lua("return package.loaded.app.session.name");
    const juce::Rectangle<int> field =
        Area(*editor_, "require('top_bar').controls(package.loaded.app.editor.parts.topBar).name");
    Click(OnScreen(x_, *editor_).getPosition() + field.getCentre());
    juce::TextEditor* typing = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (typing = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent())); },
        3000))
        << "the name field did not open";
    pump(300);
    x_.Type("zed", pumpFor_); // over the name, which the field opens selected; Z plays no note here
    ASSERT_TRUE(pumpUntil([&] { return typing->getText() == "zed"; }, 3000)) << typing->getText();
    EXPECT_TRUE(Keyboard() == nullptr || Keyboard()->GetComputerKeyboard()->HeldKeys().empty());

    Ctrl(XK_z);
    EXPECT_TRUE(pumpUntil([&] { return typing->getText() != "zed"; }, 3000)) << "Ctrl+Z undid no typing";
    EXPECT_EQ(typing->getText().toStdString(), name);
    EXPECT_EQ(UndoSteps(), 1) << "Ctrl+Z in the field undid the rack";
    x_.Key(XK_Escape, pumpFor_);
    EXPECT_EQ(Lua("return package.loaded.app.session.name"), name);
}

TEST_P(DesktopKeysInTheWindow, AComputerKeyPlaysAndLightsItsKeyUntilTheWindowLosesTheFocusOrAFieldOpens)
{
    Open();
    ASSERT_NE(editor_, nullptr);
    VoltariumGUI::OnScreenSmallKeyboardGUI* keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr) << "no keyboard below the rack";
    ASSERT_NE(keyboard->GetComputerKeyboard(), nullptr);
    VoltariumGUI::MomentaryButton* c = keyboard->GetKey(4); // C is the lower row's fifth key, its E
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PeakOver(*content_, 300), 0.0f) << "Init is silent until a note";

    // Held: the key lights and the patch sounds.
    Key(XK_c, true);
    ASSERT_TRUE(pumpUntil([&] { return c->IsHeld(); }, 3000)) << "C played nothing";
    EXPECT_TRUE(c->IsLit());
    EXPECT_GT(PeakOver(*content_, 400), 0.01f);
    pump(200);
    SaveKeyboardScreenshot("standalone/computer_key_lit_" + Desktop() + ".png");

    // Another window takes the focus with the key still down: the note stops.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = False;
    const Window other = XCreateWindow(x_.get(), DefaultRootWindow(x_.get()), 0, 0, 200, 100, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, 0, &attributes);
    XMapRaised(x_.get(), other);
    XSync(x_.get(), False);
    pump(300);
    XSetInputFocus(x_.get(), other, RevertToPointerRoot, CurrentTime);
    XSync(x_.get(), False);
    EXPECT_TRUE(pumpUntil([&] { return !c->IsHeld(); }, 3000)) << "the note went on after the focus went";
    EXPECT_TRUE(pumpUntil([&] { return !c->IsLit(); }, 3000));
    EXPECT_LT(PeakOver(*content_, 1500), 0.01f) << "the patch still sounds";
    Key(XK_c, false);
    XDestroyWindow(x_.get(), other);
    XSync(x_.get(), False);

    // Back in the window (a click beside the keyboard): a held key stops when the name field opens.
    const juce::Rectangle<int> strip = Area(*editor_, "package.loaded.app.editor.parts.keyboard");
    Click(OnScreen(x_, *editor_).getPosition() + juce::Point<int>(strip.getX() + 10, strip.getCentreY()));
    ASSERT_TRUE(pumpUntil([&] { return editor_->hasKeyboardFocus(true); }, 3000));
    Key(XK_x, true);
    VoltariumGUI::MomentaryButton* d = keyboard->GetKey(2);
    ASSERT_TRUE(pumpUntil([&] { return d->IsHeld(); }, 3000)) << "X played nothing";
    const juce::Rectangle<int> field =
        Area(*editor_, "require('top_bar').controls(package.loaded.app.editor.parts.topBar).name");
    Click(OnScreen(x_, *editor_).getPosition() + field.getCentre());
    EXPECT_TRUE(pumpUntil([&] { return !d->IsHeld(); }, 3000)) << "the note went on in the name field";
    Key(XK_x, false);
    x_.Key(XK_Escape, pumpFor_);
}

TEST_P(DesktopKeysInTheWindow, AKeyHeldUntilTheServerRepeatsItPlaysOneNote)
{
    Open();
    ASSERT_NE(editor_, nullptr);
    VoltariumGUI::OnScreenSmallKeyboardGUI* keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr);
    VoltariumGUI::MomentaryButton* f = keyboard->GetKey(5); // V: F
    ASSERT_NE(f, nullptr);
    // The server repeats a held key after 200 ms, every 30 ms.
    XAutoRepeatOn(x_.get());
    ASSERT_TRUE(XkbSetAutoRepeatRate(x_.get(), XkbUseCoreKbd, 200, 30));
    XSync(x_.get(), False);

    constexpr int kRepeats = 12;
    KeyEventLog log(f);
    juce::Component* window = keyboard->GetComputerKeyboard()->GetWindow();
    ASSERT_NE(window, nullptr);
    window->addKeyListener(&log);
    Key(XK_v, true);
    ASSERT_TRUE(pumpUntil([&] { return f->IsHeld(); }, 3000)) << "V played nothing";
    // Held until the window has heard the server repeat it a dozen times, however busy the machine.
    bool fell = false;
    pumpUntil(
        [&] {
            fell = fell || !f->IsHeld() || *f->GetAutomatedValue() <= 0.0f;
            return fell || log.presses >= kRepeats + 1;
        },
        10000);
    Key(XK_v, false);
    EXPECT_TRUE(pumpUntil([&] { return !f->IsHeld(); }, 3000)) << "the release did not stop the note";
    window->removeKeyListener(&log);

    EXPECT_GE(log.presses, kRepeats + 1) << "the server did not repeat the key: the test shows nothing";
    EXPECT_FALSE(fell) << "the note stopped while the key was held";
    EXPECT_EQ(log.gaps, 0) << "the repeats let the key go and pressed it again: new notes";
}

TEST_P(DesktopKeysInTheWindow, AKeyPlaysByItsPlaceWhateverLetterTheLayoutGivesIt)
{
    Open();
    ASSERT_NE(editor_, nullptr);
    VoltariumGUI::OnScreenSmallKeyboardGUI* keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr);
    VoltariumGUI::ComputerKeyboard* keys = keyboard->GetComputerKeyboard();
    ASSERT_NE(keys, nullptr);

    // Places by their names on the keyboard; on a US keyboard Z, S, M, Q, 2 and Y. Z and Y swap places on a
    // German layout, Z, Q and 2 move on a French one, and Dvorak has no letter of the rows where US has them.
    const struct
    {
        const char* place;
        int key;
    } places[] = {{"AB01", 0}, {"AC02", 1}, {"AB07", 11}, {"AD01", 12}, {"AE02", 13}, {"AD06", 21}};
    for (const char* layout : {"us", "de", "fr", "us(dvorak)"})
    {
        ASSERT_EQ(kx4::testing::SetKeyboardLayout(layout), "");
        pump(300);
        for (const auto& at : places)
        {
            const KeyCode code = KeyNamed(x_.get(), at.place);
            ASSERT_NE(code, 0) << "no key " << at.place;
            XTestFakeKeyEvent(x_.get(), code, True, CurrentTime);
            XFlush(x_.get());
            const bool played = pumpUntil([&] { return !keys->HeldKeys().empty(); }, 3000);
            pump(100); // time for a second key, were one to light
            EXPECT_TRUE(played && keys->HeldKeys() == std::vector<int>{at.key} && keyboard->GetKey(at.key)->IsHeld())
                << layout << ": " << at.place << " should play key " << at.key
                << ", held: " << ::testing::PrintToString(keys->HeldKeys());
            if (std::strcmp(layout, "de") == 0 && std::strcmp(at.place, "AB01") == 0)
                SaveKeyboardScreenshot("standalone/computer_key_by_place_de_" + Desktop() + ".png");
            XTestFakeKeyEvent(x_.get(), code, False, CurrentTime);
            XFlush(x_.get());
            EXPECT_TRUE(pumpUntil([&] { return keys->HeldKeys().empty(); }, 3000))
                << layout << ": " << at.place << " still plays after its release";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopKeysInTheWindow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Managed" : "Bare"; });

} // namespace
} // namespace standalone_test
