// The program as a new user tries it, driven through the X server with the pointer and keys: it starts on Init and
// a key of the on-screen keyboard held down with the pointer makes the JACK output sound, Save writes the patch, New clears it, Open brings it back and it sounds the
// same, quitting over unsaved changes asks first, and the patch menu opens the audio and MIDI settings again.
//
// Where to click comes from the running editor's own scripts (its layout).

#include "standalone_fixture.h"

#include "standalone/standalone_settings.h"
#include "lua_host/gui/component/component_sets.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_calls.h"
#include "platform/vst2/vst2_opcodes.h"
#include "standalone/in_process_engine.h"
#include "support/x_desktop.h"
#include "support/screenshot.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace standalone_test
{
namespace
{

using kx4::testing::LaterHand;
using kx4::testing::SaveTopWindow;
using kx4::testing::XDesktop;

// Answers in the running editor's own terms: numbers separated by commas.
constexpr const char* kWhereTo = R"lua(
  local app = package.loaded.app
  local TopBar = require 'top_bar'
  local function centre(r, dx, dy) return (dx or 0) + r.x + math.floor(r.w / 2), (dy or 0) + r.y + math.floor(r.h / 2) end
  local parts = app.editor.parts
  local values = {}
  local function add(x, y) values[#values + 1] = x; values[#values + 1] = y end
  if what == 'bar' then
    local controls = TopBar.controls(parts.topBar)
    add(centre(controls.menu))
    add(controls.slider.x + math.floor(controls.slider.w / 4), controls.slider.y + 5)
    local k = parts.keyboard
    if k then
      add(k.x, k.y)
      add(k.w, k.h)
    end
  end
  return table.concat(values, ',')
)lua";

std::vector<int> Ask(orx::LuaComponent& editor, const std::string& what)
{
    const orx::LuaCallResult answer = orx::RunLuaChunkLocked(editor.GetLuaState(), editor.GetLuaLock(),
                                                             "local what = '" + what + "'\n" + kWhereTo);
    return answer.values.empty() ? std::vector<int>{} : Numbers(answer.values[0].text);
}

/** The loudest sample over the next `milliseconds`. */
float PeakOver(ProbedContent& content, int milliseconds)
{
    StandaloneFixture::pump(50);
    content.peak = 0.0f;
    StandaloneFixture::pump(milliseconds);
    return content.peak.load();
}

/** The middle of the first white key in the area: a pixel that is white, with white 8 pixels right and below. */
juce::Point<int> WhiteKey(const juce::Image& screen, juce::Rectangle<int> area)
{
    const auto white = [&](int x, int y) {
        const juce::Colour c = screen.getPixelAt(x, y);
        return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
    };
    for (int y = area.getY(); y < area.getBottom() - 8; ++y)
        for (int x = area.getX(); x < area.getRight() - 8; ++x)
            if (white(x, y) && white(x + 8, y + 8))
                return {x + 8, y + 8};
    return {};
}

class MusiciansRoad : public StandaloneFixture
{
protected:
    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (x_.get() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        ASSERT_TRUE(jack.isRunning()) << "jackd (package jackd2) could not be started";
        ASSERT_TRUE(data_.createDirectory());
        // JACK chosen before: the program starts playing, with no set-up dialog in the way.
        ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), R"({"version": "0.0.1", "midi": {},
            "audio": {"audio_device": "JACK", "audio_output": "system", "sampling_rate": 48000, "buffer_size": 256}})"));
    }
    void TearDown() override { data_.deleteRecursively(); }

    const std::function<void(int)> pumpFor = [](int milliseconds) { pump(milliseconds); };

    /** Opens the patch menu with a click; its rectangle on the screen (empty when none opened). */
    juce::Rectangle<int> OpenMenu(juce::Point<int> button)
    {
        const auto before = x_.TopLevelWindows().size();
        x_.ClickScreen(button, pumpFor);
        if (!pumpUntil([&] { return x_.TopLevelWindows().size() > before; }, 3000))
            return {};
        pump(200);
        return x_.TopLevelWindows().back();
    }

    /** The centre of the menu's item `index` (from 0, counting items only): 17-pixel items after a 2-pixel border
        and a 3-pixel spacer; the settings item follows the factory patches after a separator and a header. */
    static juce::Point<int> Item(juce::Rectangle<int> menu, int index)
    {
        return {menu.getX() + 40, menu.getY() + 2 + 3 + 17 * index + 8};
    }

    juce::File data_ = juce::File::createTempFile("kx4_road_data");
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data_.getFullPathName().toStdString()};
    XDesktop x_;
};

TEST_F(MusiciansRoad, InitSoundsSaveNewOpenSoundsTheSameQuitAsksAndSettingsOpenAgain)
{
    auto window = openWindow();
    ProbedContent& host = content(*window);
    ASSERT_TRUE(pumpUntil([&] { return host.blocks > 20; })) << "JACK is not playing";
    ASSERT_EQ(findSetupDialog(), nullptr);
    x_.FocusFollowsPointer();
    pump(500);
    orx::LuaComponent* editor = Editor();
    ASSERT_NE(editor, nullptr);
    const juce::Point<int> origin = editor->getScreenPosition();

    // The program starts on Init, silent until a note.
    EXPECT_EQ(PeakOver(host, 300), 0.0f);

    const std::vector<int> bar = Ask(*editor, "bar");
    ASSERT_GE(bar.size(), 4u);
    const juce::Point<int> menuButton = origin + juce::Point<int>(bar[0], bar[1]);
    const juce::Point<int> dimCables = origin + juce::Point<int>(bar[2], bar[3]);

    // The patch's on-screen keyboard, below the rack: a white key held down with the pointer sounds.
    ASSERT_EQ(bar.size(), 8u) << "no keyboard below the rack";
    const juce::Rectangle<int> strip(origin.x + bar[4], origin.y + bar[5], bar[6], bar[7]);
    // The strip is painted when the server has shown the window's new contents, which under load takes a while.
    juce::Point<int> key;
    pumpUntil([&] { return (key = WhiteKey(x_.CaptureScreen(), strip)) != juce::Point<int>(); }, 10000);
    if (key == juce::Point<int>())
        kx4::testing::SaveScreenshot(x_.CaptureScreen(), "standalone/road_no_keyboard.png");
    ASSERT_NE(key, juce::Point<int>()) << "no white key on the screen";
    // Waits until the program has taken the button's new state. Events that the framework's own requests have read
    // into Xlib's queue wait there until more data arrives, so a one-pixel move on the held key hands them over.
    const auto takeButton = [&](bool down) {
        const auto seen = [down] {
            return juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers().isLeftButtonDown() == down;
        };
        for (int nudge = 0; nudge < 30 && !pumpUntil(seen, 100); ++nudge)
        {
            XTestFakeMotionEvent(x_.get(), -1, key.x + nudge % 2, key.y, CurrentTime);
            XFlush(x_.get());
        }
    };
    const auto play = [&] {
        XTestFakeMotionEvent(x_.get(), -1, key.x, key.y, CurrentTime);
        XTestFakeButtonEvent(x_.get(), Button1, True, CurrentTime);
        XFlush(x_.get());
        takeButton(true);
        const float peak = PeakOver(host, 500);
        XTestFakeButtonEvent(x_.get(), Button1, False, CurrentTime);
        XFlush(x_.get());
        takeButton(false);
        pump(400);
        return peak;
    };
    const float first = play();
    EXPECT_GT(first, 0.01f);
    EXPECT_FALSE(host.nonFinite.load());
    kx4::testing::SaveScreenshot(x_.CaptureScreen().getClippedImage(editor->getScreenBounds()),
                                       "standalone/road_keyboard.png");
    // Nothing was changed yet: the host's own values and a played note are no unsaved change.
    EXPECT_NE(Patch(host.getEffect()).find("modified=false,name=\"Init\""), std::string::npos);

    // Save writes the file: the save dialog proposes the user's folder and the name; Return takes it.
    juce::Rectangle<int> menu = OpenMenu(menuButton);
    ASSERT_FALSE(menu.isEmpty()) << "no menu";
    kx4::testing::SaveScreenshot(x_.CaptureScreen().getClippedImage(editor->getScreenBounds()),
                                       "standalone/road_menu.png");
    const juce::File saved = data_.getChildFile("Orrexa/Voltarium KX-4/Patches/Init.llon");
    {
        LaterHand hand([](const XDesktop& x) {
            SaveTopWindow(x, "standalone/road_save_dialog.png");
            x.Key(XK_Return, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        });
        x_.ClickScreen(Item(menu, 2), pumpFor);
    }
    ASSERT_TRUE(pumpUntil([&] { return saved.existsAsFile(); })) << "nothing saved";
    const std::string patch = Patch(host.getEffect());

    // New clears: the voice is gone, and a note is not heard.
    menu = OpenMenu(menuButton);
    x_.ClickScreen(Item(menu, 0), pumpFor);
    ASSERT_TRUE(pumpUntil([&] { return Patch(host.getEffect()).find("CompactVCO") == std::string::npos; }));
    EXPECT_EQ(play(), 0.0f);

    // Open brings it back from the browser (Factory: Init, Bass, Pad, Sequence; then My Patches with Init).
    menu = OpenMenu(menuButton);
    const auto windows = x_.TopLevelWindows().size();
    x_.ClickScreen(Item(menu, 1), pumpFor);
    ASSERT_TRUE(pumpUntil([&] { return x_.TopLevelWindows().size() >= windows; }));
    pump(600);
    const juce::Rectangle<int> browser = x_.TopLevelWindows().back();
    x_.ClickScreen(browser.getPosition() + juce::Point<int>(12 + 60, 40 + 6 * 24 + 8 + 12), pumpFor, 2);
    ASSERT_TRUE(pumpUntil([&] { return Patch(host.getEffect()).find("CompactVCO") != std::string::npos; }))
        << "Open did not load";
    const std::string reopened = Patch(host.getEffect());
    EXPECT_EQ(reopened.substr(reopened.find("\n  connections")), patch.substr(patch.find("\n  connections")));
    pump(500);
    const float again = play();
    EXPECT_GT(again, 0.01f);
    EXPECT_NEAR(again, first, 0.1f * first) << "the reopened patch sounds otherwise";

    // Quitting over unsaved changes (the cables dimmed) asks; Cancel keeps the program.
    x_.FocusFollowsPointer();
    x_.ClickScreen(dimCables, pumpFor);
    {
        LaterHand hand([](const XDesktop& x) {
            SaveTopWindow(x, "standalone/road_quit_question.png");
            x.Key(XK_Escape, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        });
        EXPECT_FALSE(host.mayQuit());
    }

    // The patch menu opens the audio and MIDI settings, again after they were closed.
    for (int time = 0; time < 2; ++time)
    {
        x_.FocusFollowsPointer();
        menu = OpenMenu(menuButton);
        ASSERT_FALSE(menu.isEmpty());
        // New, Open, Save, Save As, a 9-pixel separator, the header and four factory patches, a separator.
        x_.ClickScreen({menu.getX() + 40, menu.getY() + 2 + 3 + 17 * 9 + 9 + 9 + 8}, pumpFor);
        ASSERT_TRUE(pumpUntil([] { return findSetupDialog() != nullptr; }, 3000)) << "no settings, time " << time;
        findSetupDialog()->exitModalState(0);
        ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    }
    window.reset();
}

} // namespace
} // namespace standalone_test
