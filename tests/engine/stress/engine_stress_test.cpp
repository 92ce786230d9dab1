// One thread renders host calls without pause while the test thread, as the message thread, loads patches through
// the load request, records and undoes and redoes module additions, and removes modules again. Built twice: under
// ThreadSanitizer it shows the two threads never race; under the allocation guard that the audio thread never
// touches the heap or writes anything while documents come and go.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/support/broken_patches.h"
#include "engine/support/document_fixture.h"
#include "engine/synth.h"
#include "gui/rack/rack_system.h"

#if VOLTARIUM_GUARD_AUDIO_THREAD
#include "realtime/allocation_guard.h"
#endif

using namespace EngineTest;
using Voltarium::Document;

namespace
{

/** Renders 512-frame host calls with MIDI and transport on its own thread until destroyed. */
class AudioThread
{
public:
    explicit AudioThread(OrxDSPInterface& engine) : _engine(engine), _thread([this] { Run(); }) {}
    ~AudioThread() { Stop(); }

    void Stop()
    {
        _stop.store(true);
        if (_thread.joinable())
            _thread.join();
    }

    std::uint64_t Calls() const { return _calls.load(); }
    /** Heap calls and writes the thread made while rendering; read after Stop. */
    std::size_t HeapCalls() const { return _heapCalls.load(); }

private:
    void Run()
    {
        std::vector<float> left(512), right(512);
        float* channels[] = {left.data(), right.data()};
        MidiEventList midi;
        ProcessTimeInfo transport{};
        transport.playing = true;
        transport.tempo = 120.0;
#if VOLTARIUM_GUARD_AUDIO_THREAD
        const std::size_t before = realtime::AllocationGuard::Violations();
        {
            realtime::AllocationGuard guard;
#endif
            for (std::uint64_t call = 0; !_stop.load(); ++call)
            {
                midi.Clear();
                midi.Insert(static_cast<std::uint32_t>(call % 400), call % 2 == 0 ? 0x90 : 0x80, 60, 100, 0, 0.0f);
                transport.position = static_cast<double>(call) * 0.25;
                _engine.Process(&midi, nullptr, channels, channels, left.size(), 2, 2, &transport);
                _calls.fetch_add(1);
            }
#if VOLTARIUM_GUARD_AUDIO_THREAD
        }
        _heapCalls.store(realtime::AllocationGuard::Violations() - before);
#endif
    }

    OrxDSPInterface& _engine;
    std::atomic<bool> _stop{false};
    std::atomic<std::uint64_t> _calls{0};
    std::atomic<std::size_t> _heapCalls{0};
    std::thread _thread;
};

} // namespace

using EngineStress = DocumentTest;

TEST_F(EngineStress, RenderingNeverMeetsPatchLoadsUndoRedoAndEdits)
{
    Voltarium::Synth synth;
    OrxDSPInterface& engine = synth;
    testing::internal::CaptureStderr();
    engine.Initialize(44100.0f);
    std::string defaultPatch;
    ASSERT_EQ(engine.SpecialRequest(OrxDSPInterface::kRequestPatchText, nullptr, &defaultPatch), 1);
    const std::vector<std::string> patches{
        defaultPatch, PatchWithWire("200000001,\"outValueUni1\",200000002,\"inValue1\",0"),
        PatchWithRow1(VoltageRecord("200000007") + "," + VoltageRecord("200000008"))};
    std::vector<BrokenPatch> broken;
    for (const BrokenPatch& patch : BrokenPatches())
    {
        if (patch.IsError())
            broken.push_back(patch);
    }
    ASSERT_FALSE(broken.empty());

    std::uint64_t rounds = 0, loads = 0, refused = 0, edits = 0;
    {
        AudioThread audio(engine);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        for (std::size_t round = 0; rounds < 2 || std::chrono::steady_clock::now() < end; ++round, ++rounds)
        {
            std::string text = patches[round % patches.size()];
            loads += engine.SpecialRequest(OrxDSPInterface::kRequestLoadPatch, &text, nullptr) == 1;
            std::string bad = broken[round % broken.size()].text;
            std::string message;
            refused += engine.SpecialRequest(OrxDSPInterface::kRequestLoadPatch, &bad, &message) == 0;

            // Modules added as undo steps, wired into the running graph, then undone, redone and removed.
            Document* document = synth.GetRunningDocument();
            synth.BeginFullPatchCommand("Add Module");
            Voltarium::Module* module = document->CreateModuleInRack("Voltage4", Document::kAnyRack, Document::kAppend);
            if (module != nullptr)
            {
                Voltarium::Module& out = RowZero(*document, "StereoAudioOut");
                document->GetSynthState().Connect(module, "outValueUni1", &out, "inAudio1", 0);
                synth.FinalizeFullPatchCommand("", "");
                ++edits;
            }
            synth.CancelFullPatchCommand();
            engine.SetParameter(round % engine.GetNumParameters(), static_cast<float>(round % 7) / 7.0f);
            if (round % 3 == 0)
            {
                synth.Undo();
                synth.Redo();
            }
            if (round % 3 == 1)
                synth.Undo();
            Document* running = synth.GetRunningDocument();
            VoltariumGUI::ModuleGUI* panel = module != nullptr ? running->FindPanel(module) : nullptr;
            if (panel != nullptr && round % 2 == 0)
                running->GetRackSystem().RemoveModule(panel);
            running->GetSynthState().ReleaseUnusedModules();
            // The message thread's own work: the retire timer and posted tasks.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        audio.Stop();
        EXPECT_GT(audio.Calls(), 100u);
        EXPECT_EQ(audio.HeapCalls(), 0u);
    }
    engine.Terminate();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loads, rounds) << "every good patch loads";
    EXPECT_EQ(refused, rounds) << "every broken patch is refused";
    EXPECT_GT(edits, rounds / 2);
}
