// Documents replaced while the audio thread renders them and while their rack views are on screen, the way the
// engine retires them: swap, wait until the audio thread has left the old graph, destroy.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "core/module.h"
#include "core/block_processor.h"
#include "engine/support/document_fixture.h"

using namespace EngineTest;

/** Xlib's own handler ends the process on the first harmless error of a server without window manager. */
void IgnoreXErrors();
using Voltarium::Document;

namespace
{

/** Renders host calls of one block-and-a-bit on its own thread until stopped. */
class AudioThread
{
public:
    explicit AudioThread(Voltarium::BlockProcessor& synth) : _synth(synth), _thread([this] { Run(); }) {}
    ~AudioThread()
    {
        _stop.store(true);
        _thread.join();
    }

    std::uint64_t Calls() const { return _calls.load(); }

private:
    void Run()
    {
        std::vector<float> left(37), right(37);
        float* outputs[] = {left.data(), right.data()};
        while (!_stop.load())
        {
            _synth.Process(nullptr, nullptr, nullptr, outputs, left.size(), 0, 2, nullptr);
            _calls.fetch_add(1);
        }
    }

    Voltarium::BlockProcessor& _synth;
    std::atomic<bool> _stop{false};
    std::atomic<std::uint64_t> _calls{0};
    std::thread _thread;
};

/** A window on the desktop with a viewport, as the editor shows the running document's rack view. */
struct RackWindow
{
    RackWindow()
    {
        window.setBounds(0, 0, 1000, 520);
        viewport.setBounds(window.getLocalBounds());
        window.addAndMakeVisible(viewport);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    void Show(Document& document) { viewport.setViewedComponent(&document.GetRackSystem(), false); }

    juce::Component window;
    juce::Viewport viewport;
};

void Pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

} // namespace

using DocumentLifetime = DocumentTest;

TEST_F(DocumentLifetime, ReplacedDocumentsAreDestroyedCleanlyWhileAudioRunsAndTheirRackIsShown)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    IgnoreXErrors();
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "DISPLAY is set but no display answers";

    Voltarium::BlockProcessor synth;
    ASSERT_TRUE(synth.Initialize(48000.0f));
    RackWindow screen;
    AudioThread audio(synth);

    std::unique_ptr<Document> running;
    for (int generation = 0; generation < 6; ++generation)
    {
        auto next = Build();
        Voltarium::Module* source = next->CreateModuleInRack("Voltage4", Document::kAnyRack, Document::kAppend);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(synth.SetRunningSynthState(&next->GetSynthState()));
        // Edits of a running graph go through its queue to the audio thread.
        Voltarium::Module& out = RowZero(*next, "StereoAudioOut");
        next->GetSynthState().Connect(source, "outValueUni1", &out, "inAudio1", 0);
        next->GetAutomationHandler().SetParameter(12, 0.5f);

        // The old document's rack view is still in the viewport when it goes.
        if (running != nullptr)
        {
            const std::uint64_t ticket = synth.TakeRetireTicket();
            while (!synth.IsRetireTicketReached(ticket))
                std::this_thread::yield();
            running.reset();
        }
        running = std::move(next);
        screen.Show(*running);
        running->ScrollModuleIntoView(source);
        // Let the panels tick and the calls go on meanwhile.
        const std::uint64_t calls = audio.Calls();
        Pump(40);
        while (audio.Calls() < calls + 20)
            std::this_thread::yield();
    }

    // The last one: shown, rendering, then retired and destroyed the same way.
    screen.viewport.setViewPosition(0, 0);
    Pump(40);
    const juce::Image shot = screen.window.createComponentSnapshot(screen.window.getLocalBounds());
    const juce::File folder(VOLTARIUM_SCREENSHOT_DIR);
    folder.createDirectory();
    juce::FileOutputStream stream(folder.getChildFile("document_rack_view.png"));
    stream.setPosition(0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream(shot, stream);

    ASSERT_TRUE(synth.SetRunningSynthState(nullptr));
    const std::uint64_t ticket = synth.TakeRetireTicket();
    while (!synth.IsRetireTicketReached(ticket))
        std::this_thread::yield();
    running.reset();
    EXPECT_EQ(screen.viewport.getViewedComponent(), nullptr) << "the viewport let go of the destroyed rack view";
}
