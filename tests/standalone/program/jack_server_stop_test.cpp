// The program and a JACK server that comes and goes, on a server of the test's own (its own name, so its sockets in
// /dev/shm are its own too), with and without a window manager: the server's stop is said once, the Setup dialog
// says why nothing plays, the program goes on, and choosing JACK once a server runs again plays through the
// server's ports. Choosing JACK while no server runs answers at once and leaves nothing of the closed list drawn.

#include "standalone_fixture.h"

#include "standalone/jack_messages.h"
#include "standalone/setup_menu.h"
#include "standalone/standalone_settings.h"
#include "support/image_differences.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace standalone_test
{
namespace
{

using kx4::testing::SaveScreenshot;
using kx4::testing::WindowManager;
using kx4::testing::XDesktop;

constexpr const char* kJackSettings = R"({"version": "0.0.1", "midi": {},
    "audio": {"audio_device": "JACK", "audio_output": "system", "sampling_rate": 48000, "buffer_size": 256}})";

bool JackdInstalled()
{
    return std::system("command -v jackd >/dev/null 2>&1") == 0;
}

/** Whether each of the program's output ports is connected to the server's playback port of its number, as
    jack_lsp -c lists them (a port, then its connections indented). */
bool PortsConnected(const std::string& server, std::string& listing)
{
    juce::ChildProcess lsp;
    if (!lsp.start(juce::StringArray{"jack_lsp", "-c", "-s", server}))
    {
        listing = "<jack_lsp did not start>";
        return false;
    }
    listing = lsp.readAllProcessOutput().toStdString();
    const juce::StringArray lines = juce::StringArray::fromLines(juce::String(listing));
    int connected = 0;
    for (int i = 0; i + 1 < lines.size(); ++i)
        for (const char* n : {"1", "2"})
            if (lines[i] == juce::String("Voltarium KX-4:out_") + n &&
                lines[i + 1].trim() == juce::String("system:playback_") + n)
                ++connected;
    return connected == 2;
}

/** What the screen shows in that area: only there, to look often. */
juce::Image CaptureArea(const XDesktop& x, juce::Rectangle<int> area)
{
    juce::Image shot(juce::Image::RGB, std::max(area.getWidth(), 1), std::max(area.getHeight(), 1), true);
    XImage* image = XGetImage(x.get(), DefaultRootWindow(x.get()), area.getX(), area.getY(),
                              static_cast<unsigned>(shot.getWidth()), static_cast<unsigned>(shot.getHeight()),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int i = 0; i < shot.getWidth(); ++i)
            shot.setPixelAt(i, y, juce::Colour(static_cast<juce::uint32>(0xFF000000u | XGetPixel(image, i, y))));
    XDestroyImage(image);
    return shot;
}

using kx4::testing::DifferingPixels;

/** The program on a display of its own, with a window manager for the parameter `true`. */
class JackComesAndGoes : public StandaloneFixture, public ::testing::WithParamInterface<bool>
{
protected:
    explicit JackComesAndGoes(int playbackChannels = 2) : StandaloneFixture(playbackChannels) {}

    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (x_.get() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        if (GetParam())
        {
            wm_ = std::make_unique<WindowManager>();
            ASSERT_TRUE(wm_->isRunning()) << "openbox (package openbox) could not be started";
        }
    }

    const char* Desktop() const { return GetParam() ? "managed" : "bare"; }

    /** The dialog's place on the screen, with its window manager's frame when it has one. */
    juce::Rectangle<int> Framed(juce::Component& window) const
    {
        const auto handle = reinterpret_cast<Window>(window.getPeer()->getNativeHandle());
        const juce::Rectangle<int> own = window.getLocalBounds() + x_.ScreenPosition(handle);
        juce::Rectangle<int> frame = own;
        for (const juce::Rectangle<int>& top : x_.TopLevelWindows())
            if (top.contains(own) && top.getWidth() < own.getWidth() + 40 && top.getHeight() < own.getHeight() + 80)
                frame = top;
        return frame;
    }

    /** Where a part of the dialog's form is on the screen. */
    juce::Rectangle<int> OnScreen(juce::DialogWindow& dialog, juce::Component& part) const
    {
        const auto handle = reinterpret_cast<Window>(dialog.getPeer()->getNativeHandle());
        return dialog.getLocalArea(&part, part.getLocalBounds()) + x_.ScreenPosition(handle);
    }

    /** The Setup dialog as the server shows it, saved for people to look at. */
    void ShootSetup(const std::string& name)
    {
        pump(400);
        if (juce::DialogWindow* dialog = findSetupDialog())
            SaveScreenshot(x_.CaptureScreen().getClippedImage(Framed(*dialog)),
                           "standalone/" + name + "_" + Desktop() + ".png");
    }

    const std::function<void(int)> pumpFor_ = [](int milliseconds) { pump(milliseconds); };
    ScopedEnvironment noAutostart_{"JACK_NO_START_SERVER", "1"};
    XDesktop x_;
    std::unique_ptr<WindowManager> wm_;
};

using JackServerStops = JackComesAndGoes;

// Playing on a saved JACK output, the server stops: the terminal says so in one line, the Setup dialog's top line
// says why nothing plays, and the program goes on. Once a server runs again, choosing JACK plays through its
// ports; nothing more is said. libjack's own lines stay off the terminal throughout, and the program still hears
// them after the framework opened its JACK device.
TEST_P(JackServerStops, ItIsSaidOnceTheSetupLineSaysWhyAndJackPlaysAgainAfterARestart)
{
    if (!JackdInstalled())
        GTEST_SKIP() << "needs jackd (package jackd2) for a JACK server of the test's own";
    ASSERT_TRUE(jack.isRunning()) << "jackd could not be started";
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kJackSettings));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto window = openWindow();
    ProbedContent& host = content(*window);
    orx::AudioMidiSetup& setup = host.getAudioMidiSetup();
    juce::AudioDeviceManager& devices = setup.getDeviceManager();
    std::string ports;
    const bool played = pumpUntil([&] { return host.blocks > 20 && PortsConnected(jack.name(), ports); });
    EXPECT_EQ(findSetupDialog(), nullptr);

    jack.stop();
    const bool said = pumpUntil([&] { return !setup.describeProblem().empty(); }, 5000);
    pump(600); // a second line would come by now
    const int blocksAfterStop = host.blocks.load();
    pump(300);
    const bool silent = host.blocks.load() == blocksAfterStop;

    // The program goes on: its window and engine are there, and the Setup dialog opens and says why.
    host.showAudioMidiSetup();
    const bool opened = pumpUntil([] { return findSetupDialog() != nullptr; }, 3000);
    juce::String stoppedLine;
    if (opened)
    {
        auto* form = dynamic_cast<orx::SetupMenu*>(findSetupDialog()->getContentComponent());
        stoppedLine = form != nullptr ? TopLine(*form) : "<no form>";
        ShootSetup("jack_server_stopped");
    }
    // The dialog's look for devices asked libjack, which found no server: its lines came to the program.
    const bool heardLibjack = orx::jack_messages::serverMissing();

    const bool restarted = jack.startAgain();
    bool playsAgain = false;
    juce::String restartedLine;
    if (opened && restarted)
    {
        auto* form = dynamic_cast<orx::SetupMenu*>(findSetupDialog()->getContentComponent());
        juce::ComboBox* types = BoxAfter(*form, "Audio Device");
        const int before = host.blocks.load();
        if (types != nullptr && Choose(*types, "JACK"))
            playsAgain = pumpUntil([&] {
                return devices.getCurrentAudioDeviceType() == "JACK" && host.blocks > before + 20 &&
                       PortsConnected(jack.name(), ports);
            });
        pumpUntil([&] { return TopLine(*form).isEmpty(); }, 3000);
        restartedLine = TopLine(*form);
        ShootSetup("jack_server_restarted");
        findSetupDialog()->exitModalState(0);
        pumpUntil([] { return findSetupDialog() == nullptr; }, 3000);
    }
    window.reset();
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    ASSERT_TRUE(played) << "the saved JACK output did not play: " << ports << printed;
    EXPECT_TRUE(said) << "nothing says why the program went quiet\n" << printed;
    EXPECT_TRUE(silent) << "blocks still come from a stopped server";
    ASSERT_TRUE(opened);
    EXPECT_TRUE(stoppedLine.startsWith("The JACK server stopped")) << stoppedLine;
    EXPECT_TRUE(stoppedLine.contains("nothing plays")) << stoppedLine;
    EXPECT_TRUE(heardLibjack) << "libjack's lines went elsewhere once the framework had opened its device";
    ASSERT_TRUE(restarted) << "jackd could not be started again";
    EXPECT_TRUE(playsAgain) << "choosing JACK again did not play: " << ports;
    EXPECT_EQ(restartedLine, "");

    const juce::StringArray aboutJack = JackLines(printed);
    ASSERT_EQ(aboutJack.size(), 1) << printed;
    EXPECT_TRUE(aboutJack[0].startsWith("The JACK server stopped")) << printed;
    for (const char* libjack : {"Cannot", "JackSocket", "CheckRes", "Server is not running"})
        EXPECT_FALSE(juce::String(printed).contains(libjack)) << printed;
    std::cout << "Said:\n" << printed << std::endl;
}

// Once the server has stopped, choosing JACK again, straight away or after Offline, with the dialog opened after the
// stop or open throughout, is a choice of JACK while no server runs: the top line says so at once, in the words a
// start without a server has, and the dialog shows JACK as the family in effect that plays nothing (faded, not
// ticked).
TEST_P(JackServerStops, ChoosingJackAgainWhileItIsDownSaysNoServerRunsAtOnce)
{
    if (!JackdInstalled())
        GTEST_SKIP() << "needs jackd (package jackd2) for a JACK server of the test's own";
    const juce::String noServer = "JACK offers no output: is the JACK server running? Start JACK, then open this "
                                  "dialog again, or choose another audio device.";
    struct Case
    {
        const char* name;
        std::vector<juce::String> choices;
        bool openBeforeTheStop;
    };
    const Case cases[] = {
        {"JACK chosen again, the dialog opened after the stop", {"JACK"}, false},
        {"Offline, then JACK, the dialog open while the server stops", {"Offline", "JACK"}, true},
    };
    for (const Case& way : cases)
    {
        SCOPED_TRACE(way.name);
        if (!jack.isRunning())
        {
            ASSERT_TRUE(jack.startAgain()) << "jackd could not be started";
        }
        ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kJackSettings));
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        auto window = openWindow();
        ProbedContent& host = content(*window);
        std::string ports;
        const bool played = pumpUntil([&] { return host.blocks > 20 && PortsConnected(jack.name(), ports); });
        const auto openSetup = [&] {
            host.showAudioMidiSetup();
            return pumpUntil([] { return findSetupDialog() != nullptr; }, 3000);
        };
        bool opened = way.openBeforeTheStop && openSetup();
        jack.stop();
        const bool said = pumpUntil([&] { return !host.getAudioMidiSetup().describeProblem().empty(); }, 5000);
        if (!way.openBeforeTheStop)
            opened = openSetup();
        juce::String stoppedLine;
        juce::String chosenLine;
        int selected = -1;
        juce::String shown;
        if (opened)
        {
            auto* form = dynamic_cast<orx::SetupMenu*>(findSetupDialog()->getContentComponent());
            juce::ComboBox* types = form != nullptr ? BoxAfter(*form, "Audio Device") : nullptr;
            if (types != nullptr)
            {
                pumpUntil([&] { return TopLine(*form).isNotEmpty(); }, 3000);
                stoppedLine = TopLine(*form);
                for (const juce::String& choice : way.choices)
                    if (!Choose(*types, choice))
                        ADD_FAILURE() << choice << " is not offered";
                pumpUntil([&] { return TopLine(*form) != stoppedLine; }, 3000);
                chosenLine = TopLine(*form);
                selected = types->getSelectedId();
                shown = types->getTextWhenNothingSelected();
            }
            findSetupDialog()->exitModalState(0);
            pumpUntil([] { return findSetupDialog() == nullptr; }, 3000);
        }
        window.reset();
        const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

        ASSERT_TRUE(played) << "the saved JACK output did not play: " << ports << printed;
        EXPECT_TRUE(said) << printed;
        ASSERT_TRUE(opened);
        EXPECT_TRUE(stoppedLine.startsWith("The JACK server stopped")) << stoppedLine;
        EXPECT_EQ(chosenLine, noServer);
        EXPECT_EQ(selected, 0) << "JACK is shown as playing";
        EXPECT_EQ(shown, "JACK");
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, JackServerStops, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

/** No server at all, and the program playing on the Offline device. */
class ChoosingJackWithoutAServer : public JackComesAndGoes
{
protected:
    ChoosingJackWithoutAServer() : JackComesAndGoes(0) {}
};

// Offline plays; JACK is chosen from the Audio Device list with the pointer. The choice answers at once: the
// dialog is painted again without the closed list, with its top line saying why JACK offers no output. The
// framework used to hold the program for a second and a half after such a choice, with the list still on the
// screen; a second is room enough for a loaded machine.
TEST_P(ChoosingJackWithoutAServer, AnswersAtOnceAndLeavesNothingOfTheListDrawn)
{
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
    auto window = openWindow();
    ProbedContent& host = content(*window);
    juce::AudioDeviceManager& devices = host.getAudioMidiSetup().getDeviceManager();
    ASSERT_TRUE(pumpUntil([&] { return host.blocks > 20; }));
    x_.FocusFollowsPointer();
    host.showAudioMidiSetup();
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() != nullptr; }, 3000));
    pump(800);
    juce::DialogWindow& dialog = *findSetupDialog();
    juce::Component& form = *dialog.getContentComponent();
    juce::ComboBox* types = BoxAfter(form, "Audio Device");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(devices.getCurrentAudioDeviceType(), "Offline");
    int jackItem = -1;
    for (int i = 0; i < types->getNumItems(); ++i)
        if (types->getItemText(i) == "JACK")
            jackItem = i;
    ASSERT_GE(jackItem, 0) << "JACK is not offered";

    const int parts = form.getNumChildComponents();
    x_.ClickScreen(OnScreen(dialog, *types).getCentre(), pumpFor_);
    pump(300);
    ASSERT_TRUE(types->isPopupActive() && form.getNumChildComponents() > parts) << "one click opened no list";
    const juce::Rectangle<int> list = OnScreen(dialog, *form.getChildComponent(form.getNumChildComponents() - 1));
    const int itemHeight = list.getHeight() / std::max(types->getNumItems(), 1);
    const juce::Point<int> item{list.getCentreX(), list.getY() + itemHeight * jackItem + itemHeight / 2};
    XTestFakeMotionEvent(x_.get(), -1, item.x, item.y, CurrentTime);
    XFlush(x_.get());
    pump(80);
    XTestFakeButtonEvent(x_.get(), Button1, True, CurrentTime);
    XFlush(x_.get());
    pump(30);
    const double released = juce::Time::getMillisecondCounterHiRes();
    XTestFakeButtonEvent(x_.get(), Button1, False, CurrentTime);
    XFlush(x_.get());

    // What the list covered shows the form again: the same pixels on the screen as the form paints now.
    const auto leftOver = [&] {
        const juce::Rectangle<int> shown = OnScreen(dialog, form);
        const juce::Rectangle<int> under = list.getIntersection(shown);
        const juce::Image painted = form.createComponentSnapshot(under - shown.getPosition());
        return DifferingPixels(CaptureArea(x_, under), painted);
    };
    const bool chosen = pumpUntil([&] { return devices.getCurrentAudioDeviceType() == "JACK"; }, 5000);
    const double choiceMade = juce::Time::getMillisecondCounterHiRes();
    const bool redrawn = pumpUntil([&] { return !types->isPopupActive() && leftOver() < list.getWidth(); }, 5000);
    const double repainted = juce::Time::getMillisecondCounterHiRes();
    std::cout << "JACK chosen without a server (" << Desktop() << "): the choice was made "
              << static_cast<int>(choiceMade - released) << " ms after the release, the list was gone from the "
              << "screen after " << static_cast<int>(repainted - released) << " ms" << std::endl;
    pump(300);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(Framed(dialog)),
                   std::string("standalone/jack_chosen_without_server_") + Desktop() + ".png");

    ASSERT_TRUE(chosen) << "JACK was not chosen";
    EXPECT_TRUE(redrawn) << leftOver() << " pixels of the closed list stay on the screen";
    EXPECT_LT(repainted - released, 1000.0) << "the program answered the choice only after "
                                            << static_cast<int>(repainted - released) << " ms";
    EXPECT_TRUE(TopLine(form).startsWith("JACK offers no output")) << TopLine(form);
    findSetupDialog()->exitModalState(0);
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ChoosingJackWithoutAServer, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
