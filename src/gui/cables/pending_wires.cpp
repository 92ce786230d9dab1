#include "gui/cables/connection_handler.h"

#include <algorithm>
#include <cmath>

// Which cables a pull would make: the pulled cable itself, and with it the parallel cables of a bundle. The two
// ends' multi-channel chains (along the module's multi-channel list, or across neighbouring panels of the same
// type) are measured in both directions, and a fixed order of rules picks one way to step along each end. Only the
// direction of the jacks is compared, never their port types: the engine decides what can be joined.

namespace VoltariumGUI
{
namespace
{

using IOControl = ConnectionHandler::IOControl;
using Step = IOControl* (*)(IOControl*);

IOControl* Same(IOControl* jack)
{
    return jack;
}
IOControl* NextInModule(IOControl* jack)
{
    return jack->GetMultiChannelNextInModule();
}
IOControl* NextInNeighbour(IOControl* jack)
{
    return jack->GetMultiChannelNextInNeighbor();
}
IOControl* PreviousInModule(IOControl* jack)
{
    return jack->GetMultiChannelPreviousInModule();
}
IOControl* PreviousInNeighbours(IOControl* jack)
{
    return jack->GetMultiChannelPreviousInNeighbors();
}

// A miswired multi-channel list could loop; no real bundle comes near this.
constexpr int kLongestChain = 1024;

/** The jack itself counts: 1 means no further channel in that direction. */
int ChainLength(IOControl* jack, Step step)
{
    int length = 1;
    for (IOControl* at = step(jack); at != nullptr && length < kLongestChain; at = step(at))
        ++length;
    return length;
}

struct Chains
{
    int nextInModule;
    int nextInNeighbour;
    int previousInModule;
    int previousInNeighbours;
    bool inList; ///< the port belongs to a multi-channel list of its module

    explicit Chains(IOControl* jack)
        : nextInModule(ChainLength(jack, NextInModule)), nextInNeighbour(ChainLength(jack, NextInNeighbour)),
          previousInModule(ChainLength(jack, PreviousInModule)),
          previousInNeighbours(ChainLength(jack, PreviousInNeighbours)), inList(jack->IsInMultiChannelList())
    {}
};

/** How to step from the producer and from the consumer to the next cable of the bundle. */
struct Steps
{
    Step producer = nullptr;
    Step consumer = nullptr;
};

/** The first rule that matches, in order; no steps when the pull makes a single cable. */
Steps ChooseSteps(const Chains& p, const Chains& c)
{
    const int pnm = p.nextInModule, pnn = p.nextInNeighbour, ppm = p.previousInModule, ppn = p.previousInNeighbours;
    const int cnm = c.nextInModule, cnn = c.nextInNeighbour, cpm = c.previousInModule, cpn = c.previousInNeighbours;

    // Equally long chains forwards.
    if (pnn >= 2 && cnn == pnn)
        return {NextInNeighbour, NextInNeighbour};
    if (pnm >= 2 && cnm == pnm)
        return {NextInModule, NextInModule};
    if (pnm >= 2 && cnn == pnm)
        return {NextInModule, NextInNeighbour};
    if (pnn >= 2 && cnm == pnn)
        return {NextInNeighbour, NextInModule};
    // Both ends are the last of equally long chains: backwards.
    if (ppn >= 2 && cnn == 1 && pnn == 1 && cpn == ppn)
        return {PreviousInNeighbours, PreviousInNeighbours};
    if (ppm >= 2 && cnm == 1 && pnm == 1 && cpm == ppm)
        return {PreviousInModule, PreviousInModule};
    if (ppm >= 2 && cnn == 1 && pnm == 1 && cpn == ppm)
        return {PreviousInModule, PreviousInNeighbours};
    if (ppn >= 2 && cnm == 1 && pnn == 1 && cpm == ppn)
        return {PreviousInNeighbours, PreviousInModule};
    // The second of a pair into a longer list.
    if (ppm == 2 && cpm >= 2 && pnm == 1 && c.inList)
        return {PreviousInModule, PreviousInModule};
    if (ppn == 2 && cpm >= 2 && pnn == 1 && c.inList)
        return {PreviousInNeighbours, PreviousInModule};
    // Nothing follows the consumer, or neither end has a chain.
    if (cnm == 1 && cnn == 1)
        return {};
    if (pnm == 1 && pnn == 1 && cnn == 1)
        return {};
    // One output into the same input of every neighbour to the right.
    if (pnm == 1 && pnn == 1)
        return {Same, NextInNeighbour};
    // A pair into a longer list, or a longer list into a pair.
    if ((pnm == 2 && cnm >= 3 && c.inList) || (pnm >= 3 && cnm == 2 && p.inList))
        return {NextInModule, NextInModule};
    // Unequal chains: as far as the shorter goes.
    if (pnn >= 2 && cnn > pnn)
        return {NextInNeighbour, NextInNeighbour};
    if (pnn >= 2 && cnm > pnn)
        return {NextInNeighbour, NextInModule};
    if (pnm >= 2 && cnn > pnm)
        return {NextInModule, NextInNeighbour};
    if (pnn >= 2)
        return {NextInNeighbour, cnn >= cnm ? NextInNeighbour : NextInModule};
    if (pnm >= 2)
        return {NextInModule, cnn < cnm ? NextInModule : NextInNeighbour};
    return {};
}

bool Matches(const IOControl* fixed, const IOControl* target)
{
    return target != nullptr &&
           ((fixed->IsProducer() && target->IsConsumer()) || (fixed->IsConsumer() && target->IsProducer()));
}

juce::Rectangle<int> RoundedBox(float x, float y, float width, float height)
{
    return {juce::roundToInt(x), juce::roundToInt(y), juce::roundToInt(width), juce::roundToInt(height)};
}

} // namespace

bool ConnectionHandler::ComputePendingWires(std::vector<juce::Line<float>>& lines, std::vector<JackPair>& pairs)
{
    lines.clear();
    pairs.clear();
    auto* rack = GetRackComponent();
    if ((_state != kFromOutput && _state != kFromInput) || _fixedJack == nullptr || rack == nullptr)
        return false;

    const juce::Point<float> mouse{_mouseX, _mouseY};
    auto* target = dynamic_cast<IOControl*>(rack->getComponentAt(mouse.toInt()));
    const bool matching = Matches(_fixedJack, target);
    pairs.emplace_back(_fixedJack, matching ? target : nullptr);
    lines.emplace_back(AnchorInRack(_fixedJack), mouse);
    if (!matching)
        return false;

    const bool fixedIsProducer = _fixedJack->IsProducer();
    IOControl* producer = fixedIsProducer ? _fixedJack : target;
    IOControl* consumer = fixedIsProducer ? target : _fixedJack;
    const Steps steps = ChooseSteps(Chains(producer), Chains(consumer));
    if (steps.producer == nullptr || steps.consumer == nullptr)
        return true;

    IOControl* p = steps.producer(producer);
    IOControl* c = steps.consumer(consumer);
    for (int count = 1; p != nullptr && c != nullptr && count < kLongestChain; ++count)
    {
        IOControl* fixedSide = fixedIsProducer ? p : c;
        IOControl* targetSide = fixedIsProducer ? c : p;
        pairs.emplace_back(fixedSide, targetSide);
        lines.emplace_back(AnchorInRack(fixedSide), AnchorInRack(targetSide));
        p = steps.producer(p);
        c = steps.consumer(c);
    }
    return true;
}

juce::Rectangle<int> ConnectionHandler::GetPendingWiresArea()
{
    std::vector<juce::Line<float>> lines;
    std::vector<JackPair> pairs;
    ComputePendingWires(lines, pairs);

    // Each box covers the cable, the sag below its lower end and the width of its strokes and shadow.
    juce::Rectangle<int> area;
    auto add = [&area](juce::Rectangle<int> box) {
        if (!box.isEmpty())
            area = area.getUnion(box);
    };
    for (const juce::Line<float>& line : lines)
    {
        const auto [x1, y1] = std::pair{line.getStartX(), line.getStartY()};
        const auto [x2, y2] = std::pair{line.getEndX(), line.getEndY()};
        add(RoundedBox(std::min(x1, x2) - 9.5f, std::min(y1, y2) - 9.5f, std::abs(x1 - x2) + 19.0f,
                       std::abs(y1 - y2) + 69.0f));
    }
    if (lines.size() >= 2)
    {
        const auto hintWidth = static_cast<float>(_hintWidth);
        const auto hintHeight = static_cast<float>(_hintHeight);
        add(RoundedBox(_mouseX - hintWidth / 2.0f - 50.0f, _mouseY - hintHeight - 60.0f, hintWidth + 100.0f,
                       hintHeight + 100.0f));
    }
    return area;
}

} // namespace VoltariumGUI
