/*
 * Gives the standalone program's tests a private environment to run in and the means to drive its
 * window from outside. The fixture's constructor points the process's environment variables at a
 * temporary folder and at a JACK server of its own, which has to happen before a window opens and
 * reads them. Tests then open the window and run the message loop in short slices until a
 * condition holds. Between waits, free functions find components by their text or position,
 * operate them and read back what they show, all on the message thread.
 */
#include "standalone_fixture.h"

#include "lua_host/gui/component/component_sets.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_calls.h"
#include "platform/vst2/vst2_opcodes.h"
#include "standalone/in_process_engine.h"
#include "standalone/product_name.h"
#include "standalone/standalone_settings.h"
#include "lua_widgets/tree_view/tree_view.h"
#include "support/child_process.h"
#include "support/tied_child.h"
#include "support/component_search.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace standalone_test
{

// Guards on the same variable nest: SetupChoice sets ALSA_CONFIG_PATH over the fixture's value,
// and destruction in reverse order puts back the fixture's value first and the original last.
ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name)
{
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name))
        old_ = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // A variable that was set but empty is put back empty, while one that was not set is removed
    // again.
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// The process id keeps test processes running side by side apart: process 4242 with 2 channels
// gets "voltarium-test-4242-2". With 0 channels no server starts, but the name still serves as one
// that no server answers to.
JackServer::JackServer(int playbackChannels)
    : name_("voltarium-test-" + std::to_string(getpid()) + "-" + std::to_string(playbackChannels)),
      playbackChannels_(playbackChannels)
{
    startAgain();
}

// Returns whether a server is running afterwards. One that already runs is kept, since the loop is
// then skipped.
bool JackServer::startAgain()
{
    if (playbackChannels_ <= 0)
        return false;
    // Servers beside each other disturb each other, so under CTest only a test that holds the lock may start one.
    if (const char* lock = std::getenv("VOLTARIUM_TEST_LOCK"); lock != nullptr && std::string(lock) != "jackd")
    {
        ADD_FAILURE() << "this test starts a JACK server without the lock \"jackd\": add it to LOCKED_TESTS in "
                         "tests/standalone/CMakeLists.txt";
        return false;
    }
    // A server that fails to come up (a busy machine, a registry left by another one) gets two more tries.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt)
        start(playbackChannels_);
    return running_;
}

void JackServer::start(int playbackChannels)
{
    // An earlier attempt may have left a child that started but did not answer in time; it has to
    // end before another takes the same name.
    stop();
    const std::string playback = std::to_string(playbackChannels);
    // jackd leaves the test's process group, where CTest's kill on a time-out would not reach it: it is tied to
    // the test and shuts down when the test ends, however the test ends.
    pid_ = kx4::testing::StartTiedChild({{"jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r", "48000", "-p",
                                          "256", "-C", "0", "-P", playback},
                                         {},
                                         "/dev/null",
                                         false,
                                         SIGTERM});
    if (pid_ <= 0)
    {
        pid_ = -1;
        return;
    }
    // Waits up to 10 seconds for the server to answer, so with three attempts a start can take
    // about half a minute. The exit status alone decides whether it counts as running.
    const std::string wait = "jack_wait -s '" + name_ + "' -w -t 10 >/dev/null 2>&1";
    running_ = std::system(wait.c_str()) == 0;
}

JackServer::~JackServer()
{
    stop();
}

void JackServer::stop()
{
    // Makes a repeated stop harmless, as well as one with no server started, which the destructor
    // and the first start rely on.
    if (pid_ <= 0)
        return;
    kx4::testing::EndChild(pid_, std::chrono::seconds(10), "jackd");
    pid_ = -1;
    running_ = false;
}

void ProbedContent::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // The base class fills the buffer first; the samples are measured afterwards, on the thread
    // that asks for audio.
    MainContentComponent::getNextAudioBlock(info);
    const juce::AudioBuffer<float>& buffer = *info.buffer;
    float blockPeak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < info.numSamples; ++i)
        {
            // The block may be just a part of the buffer, hence the offset. Values that are not
            // finite set the flag and stay out of the peak, where an infinity would hide all later
            // levels.
            const float x = buffer.getSample(c, info.startSample + i);
            if (!std::isfinite(x))
                nonFinite = true;
            else
                blockPeak = std::max(blockPeak, std::abs(x));
        }
    // Raises the shared peak without a lock: a failed exchange reloads the stored value into
    // previous, and the loop ends once that is no lower. With 0.2 stored, a block of 0.5 raises it
    // to 0.5 and a later 0.3 leaves it.
    float previous = peak.load();
    while (blockPeak > previous && !peak.compare_exchange_weak(previous, blockPeak))
    {}
    channels = buffer.getNumChannels();
    ++blocks;
}

StandaloneFixture::StandaloneFixture(int playbackChannels)
    : configFolder(juce::File(), juce::TemporaryFile::useHiddenFile),
      config("XDG_CONFIG_HOME", configFolder.getFile().getFullPathName().toStdString()),
      scripts("ORX_LOAD_FROM_BUILD_DIRECTORY", "1"), jack(playbackChannels),
      jackServerName("JACK_DEFAULT_SERVER", jack.name()), noReservation("JACK_NO_AUDIO_RESERVATION", "1"),
      noAlsaOutputs("ALSA_CONFIG_PATH", configFolder.getFile().getChildFile("no-outputs-alsa.conf")
                                            .getFullPathName().toStdString())
{
    kx4::testing::IgnoreXErrors();
    // The folder must exist before the file is written into it, and derived fixtures put their own
    // files there from their constructors.
    configFolder.getFile().createDirectory();
    configFolder.getFile().getChildFile("no-outputs-alsa.conf").replaceWithText("# No sound card, no output.\n");
}

StandaloneFixture::~StandaloneFixture()
{
    // Runs before the members are destroyed, so the server and the variables are still in place.
    // Windows have to be closed by then.
    configFolder.getFile().deleteRecursively();
}

std::unique_ptr<MainWindow> StandaloneFixture::openWindow()
{
    return std::make_unique<MainWindow>(orx::kStandaloneProductName,
                                        [] { return std::make_unique<ProbedContent>(); });
}

// Returns true as soon as the condition holds, without running the loop at all if it holds
// already, and false on a time-out.
bool StandaloneFixture::pumpUntil(const std::function<bool()>& done, int milliseconds)
{
    const WaitWatch watch("a wait of " + std::to_string(milliseconds) + " ms on the message loop", milliseconds);
    // The steady clock: the framework's millisecond counter wraps, and a wait across the wrap would never end.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tested before the clock, so one that came true in the last slice still
    // counts after the deadline.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

void StandaloneFixture::pump(int milliseconds)
{
    const WaitWatch watch("a run of " + std::to_string(milliseconds) + " ms of the message loop", milliseconds);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Runs at least one slice, even for 0 milliseconds.
    do
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    } while (std::chrono::steady_clock::now() < end);
}

// The pointer is not owned and dies with the dialog, so ask again after each wait that may close
// it.
juce::DialogWindow* StandaloneFixture::findSetupDialog()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (dialog->getName() == "Setup")
                return dialog;
    return nullptr;
}

juce::File StandaloneFixture::settingsFile() const
{
    return orx::getStandaloneSettingsFile();
}

// Takes the widest component on show, the first found among equals, or null if none is showing.
orx::LuaComponent* Editor()
{
    orx::LuaComponent* found = nullptr;
    for (orx::LuaComponent* component : orx::lua_component_sets::LiveComponents())
        if (component->isShowing() && (found == nullptr || component->getWidth() > found->getWidth()))
            found = component;
    return found;
}

std::string Patch(AEffect* effect)
{
    void* data = nullptr;
    const auto size = orx::dispatch(effect, effGetChunk, 0, 0, &data);
    // Copied by length, so zero bytes inside the chunk survive.
    return data != nullptr && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                       : std::string();
}

// "3,14,-2" gives 3, 14 and -2, and empty text gives an empty list. An item without a leading
// number, as in "1,,2", makes std::stoi throw.
std::vector<int> Numbers(const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        numbers.push_back(std::stoi(item));
    return numbers;
}

// Relies on the order of the form's children. Each label sets the flag afresh, so a box belongs to
// the nearest label before it, whatever other components lie between.
juce::ComboBox* BoxAfter(juce::Component& form, const juce::String& label)
{
    bool found = false;
    for (juce::Component* child : form.getChildren())
    {
        if (auto* l = dynamic_cast<juce::Label*>(child))
            found = l->getText() == label;
        else if (auto* box = dynamic_cast<juce::ComboBox*>(child); box != nullptr && found)
            return box;
    }
    return nullptr;
}

// Joins the visible labels that end above the Audio Device box: with the box at y 40, a label with
// its bottom at 36 counts and one at 44 does not. Without the box it returns a marker text, which
// is not empty and so also ends a wait for some text.
juce::String TopLine(juce::Component& form)
{
    juce::ComboBox* types = BoxAfter(form, "Audio Device");
    if (types == nullptr)
        return "<no Audio Device box>";
    juce::String said;
    for (juce::Component* child : form.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child);
            label != nullptr && label->isVisible() && label->getBottom() <= types->getY() &&
            label->getText() != "Audio Device" && !label->getBounds().isEmpty())
            said << label->getText();
    return said;
}

bool Choose(juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText(i) == text)
        {
            // Notifies synchronously, so the listeners have run when this returns. Choosing the
            // item already selected returns true but notifies nobody.
            box.setSelectedId(box.getItemId(i), juce::sendNotificationSync);
            return true;
        }
    return false;
}

// Both factors multiply: a desktop scale of 1.5 on a display scaled by 2 gives 3.
float ScreenScale(juce::Component& component)
{
    juce::Component& top = *component.getTopLevelComponent();
    auto* peer = top.getPeer();
    return top.getDesktopScaleFactor() * (peer != nullptr ? static_cast<float>(peer->getPlatformScaleFactor()) : 1.0f);
}

// The component must be in a window on the desktop, since its native handle is needed. At scale 2,
// bounds of 10, 20, 100 x 30 in a window at 300, 100 become 320, 140, 200 x 60.
juce::Rectangle<int> OnScreen(const kx4::testing::XDesktop& x, juce::Component& component)
{
    juce::Component& top = *component.getTopLevelComponent();
    const auto window = reinterpret_cast<Window>(top.getPeer()->getNativeHandle());
    const juce::Rectangle<float> inWindow =
        top.getLocalArea(&component, component.getLocalBounds()).toFloat() * ScreenScale(top);
    return inWindow.toNearestInt() + x.ScreenPosition(window);
}

// Looks only at the frontmost modal component, so a patch window beneath another modal one gives
// null.
juce::DialogWindow* OpenPatchWindow()
{
    auto* window = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
    return window != nullptr && window->getName() == "Open Patch" ? window : nullptr;
}

juce::StringArray JackLines(const std::string& printed)
{
    juce::StringArray found;
    for (const juce::String& line : juce::StringArray::fromLines(juce::String(printed)))
        if (line.containsIgnoreCase("jack"))
            found.add(line);
    return found;
}

std::string RunLua(orx::LuaComponent& editor, const std::string& chunk)
{
    const orx::LuaCallResult answer = orx::RunLuaChunkLocked(editor.GetLuaState(), editor.GetLuaLock(), chunk);
    // Only the first returned value is passed on, as text; a chunk that returns nothing gives an
    // empty string.
    return answer.values.empty() ? std::string() : answer.values[0].text;
}

orx::TreeView* TreeViewIn(juce::Component& component)
{
    return kx4::testing::FindComponent<orx::TreeView>(component);
}

// Among rows with equal text the topmost wins; null means that no row matched.
juce::OrxTreeViewItem* RowWithText(orx::TreeView& view, const juce::String& text)
{
    for (int i = 0; i < view.getNumRowsInTree(); ++i)
        if (auto* row = dynamic_cast<orx::CustomTreeViewItem*>(view.getItemOnRow(i)); row != nullptr &&
                                                                                        row->GetText() == text)
            return row;
    return nullptr;
}

} // namespace standalone_test
