#include "gui/cables/connection_handler.h"

#include "core/undo_redo_manager.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

// Pulling a cable: the press starts a pull as one pending whole-patch command, the drag follows the mouse and
// Shift (which lifts or plugs back the companions of an unplugged bundle), the release plugs the pending cables in
// or drops the pull. Every way out records or cancels the command, so an abandoned new cable leaves no undo step.
// The mouse handlers run inside the framework's event dispatch: nothing thrown may leave them.

namespace VoltariumGUI
{
namespace
{

constexpr int kTimerPeriodMs = 15;
constexpr int kDragRepeatMs = 100;
constexpr int kAutoScrollBorder = 15;
constexpr int kAutoScrollSpeed = 10;

} // namespace

void ConnectionHandler::StartPullingWire(IOControl* jack, const juce::MouseEvent& e)
{
    CancelCurrentAction();
    if (jack == nullptr)
    {
        kx4::os::LogText("ConnectionHandler::StartPullingWire called with NULL io.\n");
        return;
    }
    // The jack is checked before the command begins, so that a refused press leaves the undo history alone.
    if (jack->IsProducer() && jack->IsConsumer())
        throw std::runtime_error(
            "ConnectionHandler::StartPullingWire - not implemented for jacks that are both inputs and outputs.");
    if (!jack->IsProducer() && !jack->IsConsumer())
        throw std::runtime_error(
            "ConnectionHandler::StartPullingWire - trying to pull from a jack not linked to the module.");

    auto* undo = GetUndoRedoManager();
    if (undo != nullptr)
        undo->BeginFullPatchCommand(kConnectLabel);

    try
    {
        auto* rack = GetRackComponent();
        const juce::Point<float> mouse = rack != nullptr ? e.getEventRelativeTo(rack).position : e.position;
        _mouseX = mouse.x;
        _mouseY = mouse.y;
        _multiChannelMode = e.mods.isShiftDown();
        _fixedJack = jack;
        _unplugged = false;
        _companions.clear();

        if (jack->IsProducer())
        {
            // An output may feed any number of inputs: a new cable, whatever it has already.
            _state = kFromOutput;
        }
        else if (jack->GetConnectionHandler() != nullptr && _connections.contains(jack))
        {
            // The user carries the plug away from the input: the output end stays fixed. The state is set
            // first, so that a failure while unplugging still ends the pull.
            _state = kFromOutput;
            if (IOControl* producer = Disconnect(jack))
            {
                _fixedJack = producer;
                _unplugged = true;
            }
            else
            {
                _state = kFromInput;
            }
        }
        else
        {
            _state = kFromInput;
        }

        // The jacks that could take the other end show whether they are free.
        if (jack->IsProducer())
            for (const auto& [key, input] : _inputs)
                input->RepaintControl();
        if (jack->IsConsumer())
            for (const auto& [key, output] : _outputs)
                output->RepaintControl();

        // Drag events keep coming while the button is held still, so that the rack keeps scrolling at an edge.
        juce::Component::beginDragAutoRepeat(kDragRepeatMs);
        if ((_hoveredJack != nullptr || GetHoveredPanel() != nullptr) && rack != nullptr)
            rack->repaint();

        if (_unplugged)
        {
            // The mouse is over the input just unplugged: the first pair is the cable itself, the following ones
            // its bundle, as far as those cables are still plugged in as the bundle would plug them.
            std::vector<juce::Line<float>> lines;
            std::vector<JackPair> pairs;
            ComputePendingWires(lines, pairs);
            for (std::size_t index = 1; index < pairs.size(); ++index)
            {
                const auto& [fixedSide, targetSide] = pairs[index];
                const auto plugged = _connections.find(targetSide);
                if (plugged == _connections.end() || plugged->second != fixedSide)
                    break;
                _companions.push_back(pairs[index]);
            }
        }
        startTimer(kTimerPeriodMs);
    }
    catch (...)
    {
        // Whatever was unplugged stays so and is recorded; a new cable leaves nothing.
        if (_state == kIdle && undo != nullptr)
            undo->CancelFullPatchCommand();
        ReleaseWire();
        throw;
    }
}

void ConnectionHandler::CancelCurrentAction()
{
    if (_state == kIdle)
        return;
    if (_state == kFromOutput || _state == kFromInput)
    {
        ReleaseWire();
        return;
    }
    kx4::os::LogText("ConnectionHandler::CancelCurrentAction called with unknown state: %d\n", _state);
}

void ConnectionHandler::ReleaseWire()
{
    if (_state == kFromOutput || _state == kFromInput)
    {
        if (_unplugged)
        {
            FinalizePullCommand(!_companions.empty() && _multiChannelMode ? kDisconnectBundleLabel : kDisconnectLabel);
            _unplugged = false;
            _companions.clear();
        }
        else if (auto* undo = GetUndoRedoManager())
        {
            undo->CancelFullPatchCommand();
        }
    }
    _state = kIdle;
    _fixedJack = nullptr;
    RepaintRackSystem();
    stopTimer();
}

void ConnectionHandler::FinishPullingWire(const juce::MouseEvent& e)
{
    auto* rack = GetRackComponent();
    auto* target = rack != nullptr ? dynamic_cast<IOControl*>(rack->getComponentAt(e.getPosition())) : nullptr;
    const bool accepted = target != nullptr && ((_state == kFromInput && target->IsProducer()) ||
                                                (_state == kFromOutput && target->IsConsumer()));
    if (!accepted)
    {
        ReleaseWire();
        return;
    }

    stopTimer();
    _multiChannelMode = e.mods.isShiftDown();
    // The last drag left the position here; a release without one still connects where it happens.
    _mouseX = e.position.x;
    _mouseY = e.position.y;
    std::vector<juce::Line<float>> lines;
    std::vector<JackPair> pairs;
    ComputePendingWires(lines, pairs);
    for (std::size_t index = 0; index < pairs.size() && (index == 0 || _multiChannelMode); ++index)
    {
        const auto& [first, second] = pairs[index];
        if (first == nullptr || second == nullptr)
            continue;
        if (first->IsProducer() && second->IsConsumer())
            Connect(first, second);
        else if (second->IsProducer() && first->IsConsumer())
            Connect(second, first);
    }
    _state = kIdle;
    _fixedJack = nullptr;
    _unplugged = false;
    _companions.clear();
    // The command keeps the label it began with.
    FinalizePullCommand({});
}

void ConnectionHandler::FinalizePullCommand(const std::string& label)
{
    auto* undo = GetUndoRedoManager();
    if (undo == nullptr)
        return;
    // A failing history listener must not leave the pull half ended.
    try
    {
        undo->FinalizeFullPatchCommand(label, {});
    }
    catch (const std::exception& error)
    {
        ORX_LOG("recording the cable change failed: %s", error.what());
    }
}

void ConnectionHandler::UpdateCompanions()
{
    if (!_unplugged || _companions.empty())
        return;
    const bool plugged = _connections.contains(_companions.front().second);
    if (plugged && _multiChannelMode)
    {
        for (const auto& [producer, consumer] : _companions)
            Disconnect(consumer);
    }
    else if (!plugged && !_multiChannelMode)
    {
        for (const auto& [producer, consumer] : _companions)
            Connect(producer, consumer);
    }
}

void ConnectionHandler::RepaintPendingChange(const std::function<void()>& change)
{
    const juce::Rectangle<int> before = GetPendingWiresArea();
    change();
    const juce::Rectangle<int> after = GetPendingWiresArea();
    if (auto* rack = GetRackComponent())
        rack->repaint(before.getUnion(after));
}

// ---- Mouse and timer ----

namespace
{

/** Runs a handler's body; what it throws is reported under the handler's name, and `recover` ends whatever it left
    half done. */
template <typename Body, typename Recover>
void Guarded(Body&& body, Recover&& recover,
             const std::source_location& caller = std::source_location::current()) noexcept
{
    try
    {
        body();
        return;
    }
    catch (const std::exception& error)
    {
        kx4::os::LogFrom(caller.function_name(), "%s", error.what());
    }
    catch (...)
    {
        kx4::os::LogFrom(caller.function_name(), "unknown error");
    }
    try
    {
        recover();
    }
    catch (...)
    {
        kx4::os::LogFrom(caller.function_name(), "the pull could not be ended cleanly");
    }
}

} // namespace

void ConnectionHandler::mouseDrag(const juce::MouseEvent& e)
{
    if (_state != kFromOutput && _state != kFromInput)
        return;
    Guarded(
        [&] {
            auto* rack = GetRackComponent();
            if (rack == nullptr)
                return;
            if (auto* viewport = rack->findParentComponentOfClass<juce::Viewport>())
            {
                const auto inViewport = e.getEventRelativeTo(viewport).getPosition();
                viewport->autoScroll(inViewport.x, inViewport.y, kAutoScrollBorder, kAutoScrollSpeed);
            }
            const juce::MouseEvent inRack = e.getEventRelativeTo(rack);
            if (inRack.position.x == _mouseX && inRack.position.y == _mouseY)
                return;
            RepaintPendingChange([&] {
                _mouseX = inRack.position.x;
                _mouseY = inRack.position.y;
                _multiChannelMode = inRack.mods.isShiftDown();
                UpdateCompanions();
            });
        },
        [this] { CancelCurrentAction(); });
}

void ConnectionHandler::mouseUp(const juce::MouseEvent& e)
{
    if (_state != kFromOutput && _state != kFromInput)
        return;
    Guarded(
        [&] {
            auto* rack = GetRackComponent();
            if (rack == nullptr)
            {
                ReleaseWire();
                return;
            }
            FinishPullingWire(e.getEventRelativeTo(rack));
        },
        [this] { CancelCurrentAction(); });
}

void ConnectionHandler::timerCallback()
{
    Guarded(
        [this] {
            const bool shift = juce::ModifierKeys::getCurrentModifiers().isShiftDown();
            if (shift == _multiChannelMode || (_state != kFromOutput && _state != kFromInput))
                return;
            RepaintPendingChange([&] {
                _multiChannelMode = shift;
                UpdateCompanions();
            });
        },
        [this] { CancelCurrentAction(); });
}

} // namespace VoltariumGUI
