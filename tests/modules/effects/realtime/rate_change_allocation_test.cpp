// A running graph holding every module type is re-timed and reset on the audio thread without touching the heap:
// what a new rate needs is allocated when the change is queued.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/module_factory.h"
#include "realtime/allocation_guard.h"
#include "support/module_rig.h"

TEST(RateChangeRealtime, EveryModuleTypeIsRetimedOffTheHeap)
{
    VoltariumTest::ModuleRig rig(44100.0f);
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    std::vector<std::string> collections = factory.GetCollections();
    collections.push_back("_INTERNAL_");
    std::size_t created = 0;
    for (const std::string& collection : collections)
    {
        for (const std::string& type : factory.GetTypeNamesForCollection(collection))
        {
            rig.Create(type);
            ++created;
        }
    }
    ASSERT_GT(created, 40u);
    rig.Run(4);
    rig.state.SetRunning();

    for (float rate : {96000.0f, 22050.0f, 192000.0f, 44100.0f, 44100.0f})
    {
        SCOPED_TRACE(rate);
        if (rate == rig.state.GetSampleRate())
            rig.state.ResetModules();
        else
            rig.state.SetSampleRate(rate, Voltarium::SynthState::BlockLengthForRate(rate));
        const std::size_t before = realtime::AllocationGuard::Violations();
        {
            realtime::AllocationGuard guard;
            rig.state.TryProcessOperations();
            rig.Run(8);
        }
        EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
        EXPECT_EQ(rig.state.GetRenderBlockLength(), Voltarium::SynthState::BlockLengthForRate(rate));
    }
    rig.state.SetStopped();
}
