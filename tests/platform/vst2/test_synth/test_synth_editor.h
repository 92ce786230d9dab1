#pragma once

// The test synth's editor: one JUCE component with a timer, embedded in the host's window.

#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/juce_runtime/juce_plugin_runtime.h"

#include <atomic>
#include <memory>
#include <optional>

namespace juce
{
class Component;
}

namespace kx4::vst2::test
{

/** Opens only where there is a display: without one open() answers false. Each tick of the component's timer
    (every 20 ms while open) adds one to `timerTicks`. */
class TestSynthEditor final : public AEffEditor
{
public:
    TestSynthEditor(AudioEffect* effect, std::atomic<int>& timerTicks);
    ~TestSynthEditor() override;

    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    void close() override;
    void idle() override;

private:
    std::atomic<int>& timerTicks_;
    ERect rect_;
    std::optional<HostDrivenMessageLoop> loop_;
    std::unique_ptr<juce::Component> view_;
};

} // namespace kx4::vst2::test
