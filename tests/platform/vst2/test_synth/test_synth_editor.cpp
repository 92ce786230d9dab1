/*
 * Shows the number of timer ticks in a component placed in the host's window. open() creates the
 * message loop first and the view second, and close() removes them in reverse order. While the
 * editor is open, the host's idle() calls pump the loop.
 */
#include "platform/vst2/test_synth/test_synth_editor.h"

#include "platform/vst2/test_synth/test_synth_protocol.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kx4::vst2::test
{
namespace
{

class TickingView final : public juce::Component, private juce::Timer
{
public:
    explicit TickingView(std::atomic<int>& ticks) : ticks_(ticks)
    {
        // Holds because paint() fills the whole area; JUCE then need not draw what lies behind.
        setOpaque(true);
        setSize(kTestSynthEditorWidth, kTestSynthEditorHeight);
        startTimer(20);
    }

    ~TickingView() override { stopTimer(); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::darkslategrey);
        g.setColour(juce::Colours::white);
        g.drawText(juce::String(ticks_.load()), getLocalBounds(), juce::Justification::centred);
    }

private:
    void timerCallback() override
    {
        ticks_.fetch_add(1);
        repaint();
    }

    std::atomic<int>& ticks_;
};

} // namespace

TestSynthEditor::TestSynthEditor(AudioEffect* effect, std::atomic<int>& timerTicks)
    : AEffEditor(effect), timerTicks_(timerTicks), rect_{0, 0, static_cast<VstInt16>(kTestSynthEditorHeight),
                                                         static_cast<VstInt16>(kTestSynthEditorWidth)}
{}

TestSynthEditor::~TestSynthEditor()
{
    close();
}

bool TestSynthEditor::getRect(ERect** rect)
{
    *rect = &rect_;
    return true;
}

bool TestSynthEditor::open(void* ptr)
{
    // A second open is refused and leaves the view that is already there.
    if (ptr == nullptr || isOpen())
    {
        return false;
    }
    loop_.emplace();
    // Asked only once the loop exists; on failure the loop is removed again, so idle() has nothing
    // to pump.
    if (!hasPrimaryDisplay())
    {
        loop_.reset();
        return false;
    }
    view_ = std::make_unique<TickingView>(timerTicks_);
    view_->addToDesktop(0, ptr);
    view_->setVisible(true);
    systemWindow = ptr;
    return true;
}

void TestSynthEditor::close()
{
    view_.reset();
    loop_.reset();
    systemWindow = nullptr;
}

void TestSynthEditor::idle()
{
    if (loop_)
    {
        loop_->pump();
    }
}

} // namespace kx4::vst2::test
