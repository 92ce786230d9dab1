// Knob values, modulation amounts and attenuators moved by the editing thread and by host automation while the
// audio thread renders. Run under the thread sanitizer, any plain access to them on either side is reported.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "core/automation_handler.h"
#include "core/graph/graph_test_modules.h"
#include "core/block_processor.h"

using namespace GraphTest;

namespace
{

constexpr float kRate = 48000.0f;

/** A source wired into a pass-through's audio input and its CV input's first slot, the pass-through into the
    host output, all rendered on the calling thread. */
class SharedValuesStress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        synth.Initialize(kRate);
        graph.Connect(source, "outAudio", pass, "inAudio", 0);
        graph.Connect(source, "outCV", pass, "inCV", 1);
        graph.Connect(pass, "outAudio", sink, "inSignal1", 0);
        automation.AddLink(0, source->GetCVInputValuePointer("inValue"), source->GetVarInputDesc("inValue"));
        automation.AddLink(1, pass->GetCVInputValuePointer("inCV"), pass->GetVarInputDesc("inCV"));
        synth.SetRunningSynthState(&graph);
    }

    void TearDown() override { synth.SetRunningSynthState(nullptr); }

    void Render(int calls)
    {
        float* channels[] = {left.data(), right.data()};
        for (int call = 0; call < calls; ++call)
            synth.Process(nullptr, nullptr, channels, channels, left.size(), 2, 2, nullptr);
    }

    Voltarium::BlockProcessor synth;
    Voltarium::SynthState graph{kRate};
    Source* source = Add<Source>(graph);
    Pass* pass = Add<Pass>(graph);
    Sink* sink = Add<Sink>(graph);
    Voltarium::AutomationHandler automation;
    std::vector<float> left = std::vector<float>(480), right = std::vector<float>(480);
};

} // namespace

TEST_F(SharedValuesStress, KnobsAmountsAndAttenuatorsMoveWhileAudioRenders)
{
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> any(-10.0f, 10.0f);
        float* amounts[4];
        for (std::size_t slot = 0; slot < 4; ++slot)
            amounts[slot] = pass->GetModulationAmountPointer("inCV", slot);
        Voltarium::Module::UserValues preset = pass->GetUserValues();
        while (!stop.load(std::memory_order_acquire))
        {
            source->SetInputValue("inValue", any(rng));
            pass->SetInputValue("inCV", any(rng));
            pass->SetInputValue("inAudio", any(rng)); // the attenuator
            Voltarium::StoreShared(*amounts[rng() % 4], any(rng));
            if (rng() % 16 == 0)
            {
                preset.cvValues["inCV"] = {any(rng), any(rng), any(rng), any(rng), any(rng)};
                preset.attenuators["inAudio"] = any(rng);
                pass->LoadUserValues(preset);
                preset = pass->GetUserValues();
            }
            (void)pass->GetInputValue("inCV");
        }
    });
    std::thread host([&] {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        while (!stop.load(std::memory_order_acquire))
        {
            automation.SetParameter(rng() % 2, unit(rng));
            (void)automation.GetParameter(rng() % 2);
        }
    });

    Render(2000);
    stop.store(true, std::memory_order_release);
    editor.join();
    host.join();

    // The last values written reach the audio side once the slews have settled (200 blocks of 24 frames).
    source->SetInputValue("inValue", 1.0f);
    pass->SetInputValue("inCV", 2.0f);
    for (std::size_t slot = 0; slot < 4; ++slot)
        Voltarium::StoreShared(*pass->GetModulationAmountPointer("inCV", slot), slot == 0 ? 5.0f : 0.0f);
    pass->SetInputValue("inAudio", 2.5f);
    Render(20);
    EXPECT_EQ(pass->GetDSP().outCV.value, 3.0f) << "own value 2 plus amount 5 of a source at 1";
    EXPECT_EQ(left.back(), 0.5f) << "attenuator 2.5 halves the source";
}
