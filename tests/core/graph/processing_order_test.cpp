// Every module runs once per block, after its producers.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/graph/graph_test_modules.h"

using namespace GraphTest;
using Voltarium::SynthState;

namespace
{

// Adds a module that writes its tag to the log on each run, so a test can compare the logged order
// with the wiring. It works only for wrappers whose DSP class derives from Logged, and the log
// must outlive the last rendered block.
template <typename T>
T* Tagged(SynthState& state, RunLog& log, int tag)
{
    T* module = Add<T>(state);
    module->GetDSP().log = &log;
    module->GetDSP().tag = tag;
    return module;
}

// A tag that never ran yields order.size(), which would pass as running last, so check that each
// tag is present before comparing positions.
std::size_t PositionOf(const std::vector<int>& order, int tag)
{
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), tag) - order.begin());
}

} // namespace

TEST(ProcessingOrder, AChainRunsFromItsSourceWhateverTheOrderOfAddition)
{
    SynthState state{48000.0f};
    RunLog log;
    // Added sink first and source last, so that neither list order nor addition order can explain the result.
    Sink* sink = Tagged<Sink>(state, log, 4);
    Pass* second = Tagged<Pass>(state, log, 3);
    Pass* first = Tagged<Pass>(state, log, 2);
    Source* source = Tagged<Source>(state, log, 1);
    state.Connect(source, "outAudio", first, "inAudio", 0);
    state.Connect(first, "outAudio", second, "inAudio", 0);
    state.Connect(second, "outAudio", sink, "inSignal1", 0);

    // Repeating the block shows that the order holds and that each module runs again in every
    // block.
    for (int block = 0; block < 3; ++block)
        state.RenderBlock();
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST(ProcessingOrder, ADiamondRunsEachModuleOnceAfterItsProducers)
{
    SynthState state{48000.0f};
    RunLog log;
    Sink* sink = Tagged<Sink>(state, log, 5);
    Mix* mix = Tagged<Mix>(state, log, 4);
    Pass* left = Tagged<Pass>(state, log, 2);
    Pass* right = Tagged<Pass>(state, log, 3);
    Source* source = Tagged<Source>(state, log, 1);
    state.Connect(source, "outAudio", left, "inAudio", 0);
    state.Connect(source, "outCV", right, "inCV", 0);
    state.Connect(left, "outAudio", mix, "inA", 0);
    state.Connect(right, "outAudio", mix, "inB", 0);
    state.Connect(mix, "outAudio", sink, "inSignal1", 0);
    state.Connect(source, "outAudio", sink, "inSignal2", 0); // a second path to the source

    state.RenderBlock();
    ASSERT_EQ(log.order.size(), 5u);
    for (int tag = 1; tag <= 5; ++tag)
        EXPECT_EQ(std::count(log.order.begin(), log.order.end(), tag), 1) << tag;
    // Only the ends and the place of mix are fixed. The wiring allows left and right to run in
    // either order, so the whole list is not compared.
    EXPECT_EQ(log.order.front(), 1);
    EXPECT_LT(PositionOf(log.order, 2), PositionOf(log.order, 4));
    EXPECT_LT(PositionOf(log.order, 3), PositionOf(log.order, 4));
    EXPECT_EQ(log.order.back(), 5);
}

TEST(ProcessingOrder, ModulesNoTerminalNeedsStillRunOnceAfterTheTerminals)
{
    SynthState state{48000.0f};
    RunLog log;
    Tagged<Source>(state, log, 1); // feeds nothing
    Tagged<Led>(state, log, 2);
    Tagged<Led>(state, log, 3);
    state.RenderBlock();
    // The source was added first yet runs last: the two LED modules are terminals and go first, in
    // order of addition.
    EXPECT_EQ(log.order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(state.GetBlockCounter(), 2u);
}

TEST(ProcessingOrder, AFeedbackLoopReadsThePreviousBlock)
{
    SynthState state{48000.0f};
    Sink* sink = Add<Sink>(state);
    Pass* a = Add<Pass>(state);
    Pass* b = Add<Pass>(state);
    Source* one = Add<Source>(state);
    one->SetInputValue("inValue", 1.0f);
    state.Connect(one, "outCV", a, "inHybrid", 0); // a adds 1 to what it reads from b
    state.Connect(a, "outAudio", b, "inAudio", 0);
    state.Connect(b, "outAudio", a, "inAudio", 0);
    state.Connect(b, "outAudio", sink, "inSignal1", 0);

    for (int block = 1; block <= 4; ++block)
    {
        state.RenderBlock();
        // The sink pulls b, b pulls a, and a reads what b wrote in the block before. Block 1 gives
        // 0 + 1 = 1, block 2 gives 1 + 1 = 2, and so on to 4. Were the loop cut at the wire from a
        // to b instead, the sink would see 0, 1, 2, 3.
        EXPECT_EQ(sink->GetDSP().inSignal[0].Samples()[0], static_cast<float>(block));
    }
}
