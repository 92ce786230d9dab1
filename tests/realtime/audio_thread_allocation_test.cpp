// The audio thread renders while another thread rewires the graph; not one of its calls may touch the heap or
// write to a file or the console, not even to report a fault.

#include <gtest/gtest.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "allocation_guard.h"
#include "core/diagnostic_queue.h"
#include "core/graph/concurrent_rewiring.h"

TEST(AllocationGuard, CountsGuardedHeapCallsOnly)
{
    // Through volatile pointers, so the optimiser cannot drop the calls.
    void* (*volatile allocate)(std::size_t) = std::malloc;
    // Reading a volatile pointer at the call hides which function it names, so a malloc whose
    // block is never used still has to be made.
    void (*volatile release)(void*) = std::free;
    void* (*volatile allocateObject)(std::size_t) = ::operator new;

    const std::size_t before = realtime::AllocationGuard::Violations();
    // The same pair of calls as under the guard below, but made with no guard alive: the total has
    // to stay at `before`.
    release(allocate(16));
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
    {
        realtime::AllocationGuard guard;
        void* block = allocate(16);
        release(block);
        ::operator delete(allocateObject(8)); // operator new ends in malloc too
    }
    // The four are malloc, free, the malloc inside operator new and the free inside operator
    // delete.
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before + 4);
}

TEST(AllocationGuard, CountsGuardedWritesAndPrintedLines)
{
    const std::size_t before = realtime::AllocationGuard::Violations();
    ::testing::internal::CaptureStderr();
    {
        realtime::AllocationGuard guard;
        const struct iovec none = {nullptr, 0};
        // A call counts even when it moves no bytes, so the two empty writes raise the total by
        // exactly 2 and leave the captured text alone. The expectations run under the guard too: a
        // passing one must make no heap call of its own, or the exact check below would fail.
        EXPECT_EQ(write(STDERR_FILENO, "", 0), 0);
        EXPECT_EQ(writev(STDERR_FILENO, &none, 1), 0);
        EXPECT_EQ(realtime::AllocationGuard::Violations(), before + 2);
        std::fputs("printed while guarded\n", stderr);
    }
    // Greater-than rather than an exact number, because how many write calls stdio needs for one
    // line is its own affair.
    EXPECT_GT(realtime::AllocationGuard::Violations(), before + 2);
    // Read after the guard has ended, as the base for the unguarded line: that line must show up
    // in the captured text without moving the total.
    const std::size_t guarded = realtime::AllocationGuard::Violations();
    std::fputs("printed unguarded\n", stderr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "printed while guarded\nprinted unguarded\n");
    EXPECT_EQ(realtime::AllocationGuard::Violations(), guarded);
}

TEST(AudioThread, QueuesItsFaultReportsInsteadOfWritingThem)
{
    using namespace GraphTest;
    constexpr float kRate = 48000.0f;
    Voltarium::BlockProcessor synth;
    synth.Initialize(kRate);
    Voltarium::SynthState graph(kRate);
    HostIn* in = Add<HostIn>(graph);
    Sink* out = Add<Sink>(graph);
    HostMidi* hostMidi = Add<HostMidi>(graph);
    MidiThru* thru = Add<MidiThru>(graph);
    graph.Connect(in, "outSignal1", out, "inSignal1", 0);
    graph.Connect(hostMidi, "outMidi", thru, "inMidi", 0);
    ASSERT_TRUE(synth.SetRunningSynthState(&graph));

    // 50 events more than a block holds, each reported; and an operation the graph does not know.
    MidiEventList midi;
    // The event count repeats notes after 127, since `i % 128` keeps the value within MIDI's seven
    // data bits: event 128 is note 0 again. With room for 100 events, the last 50 of the 150 are
    // refused.
    for (int i = 0; i < 150; ++i)
        midi.Insert(0, 0x90, static_cast<std::uint8_t>(i % 128), 100, 0, 0.0f);
    graph.PushBackOperation(13);
    std::vector<float> left(96), right(96);
    float* channels[] = {left.data(), right.data()};

    // Empties the shared queue of reports left by earlier work, so that what is captured below
    // comes from this one block.
    Voltarium::DiagnosticQueue::FlushShared();
    const std::size_t before = realtime::AllocationGuard::Violations();
    ::testing::internal::CaptureStderr();
    {
        realtime::AllocationGuard guard;
        synth.Process(&midi, nullptr, channels, channels, left.size(), 2, 2, nullptr);
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
    // The reports reach stderr here, outside the guard and before the capture is read; without
    // this flush `printed` would lack them.
    Voltarium::DiagnosticQueue::FlushShared();
    const std::string printed = ::testing::internal::GetCapturedStderr();

    const std::string overflow = "Failed to append MIDI event, you might want to increase kMaxMidi\n";
    std::size_t lines = 0;
    // Stepping on by one character finds the next copy of the message; the search ends when none
    // is left.
    for (std::size_t at = printed.find(overflow); at != std::string::npos; at = printed.find(overflow, at + 1))
        ++lines;
    EXPECT_EQ(lines, 50u);
    const std::string unknown = "unknown operation type in ProcessOperations: 13\n";
    EXPECT_EQ(printed.rfind(unknown, 0), 0u) << "operations apply before the block renders";
    // The exact length rules out further output: one line for the operation and 50 for the events,
    // with nothing between or after them.
    EXPECT_EQ(printed.size(), unknown.size() + 50 * overflow.size());
    // `graph` is declared after `synth` and so destroyed first; detaching it here keeps the
    // processor from holding a pointer to a dead graph.
    synth.SetRunningSynthState(nullptr);
}

TEST(AudioThread, NeverTouchesTheHeapWhileTheGraphIsRewired)
{
    const std::size_t before = realtime::AllocationGuard::Violations();
    // The callback puts a guard around each call it is handed and drops it on return, so work done
    // outside the callback is not counted.
    const GraphTest::RewiringResult result = GraphTest::RunConcurrentRewiring(20000, 5000, [](auto call) {
        realtime::AllocationGuard guard;
        call();
    });
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
    // Zero violations would also come from a run that did nothing. These lower bounds show that
    // blocks were rendered, edits made and modules released meanwhile.
    EXPECT_GT(result.blocksRendered, 20000u);
    EXPECT_GE(result.edits, 5000u);
    EXPECT_GT(result.modulesReleased, 0u);
}

TEST(AudioThread, NeverAllocatesWhileTheGraphGrowsPastItsListRoom)
{
    using namespace GraphTest;
    constexpr float kRate = 48000.0f;
    Voltarium::BlockProcessor synth;
    synth.Initialize(kRate);
    Voltarium::SynthState graph(kRate);
    Add<Sink>(graph);
    ASSERT_TRUE(synth.SetRunningSynthState(&graph));

    // The audio side's lists start with room for kListReserve audio-input modules; the edits go well past it.
    constexpr std::size_t kModules = 3 * Voltarium::SynthState::kListReserve + 7;
    std::atomic<bool> done{false};
    std::atomic<std::size_t> heapCalls{0};
    std::thread audio([&] {
        std::vector<float> left(96), right(96);
        float* channels[] = {left.data(), right.data()};
        // The buffers above are allocated before the guard starts and freed after it ends, so the
        // difference covers the Process calls alone. The total spans every thread, but in this
        // test the audio thread is the one that holds a guard.
        const std::size_t before = realtime::AllocationGuard::Violations();
        {
            realtime::AllocationGuard guard;
            while (!done.load())
                synth.Process(nullptr, nullptr, channels, channels, left.size(), 2, 2, nullptr);
            // Whatever the editing side queued last is applied here too.
            synth.Process(nullptr, nullptr, channels, channels, left.size(), 2, 2, nullptr);
        }
        heapCalls.store(realtime::AllocationGuard::Violations() - before);
    });
    for (std::size_t i = 0; i < kModules; ++i)
        Add<HostIn>(graph);
    // Set after the last Add, so the audio thread's final Process call, made once it sees the
    // flag, runs after the whole set of edits was queued.
    done.store(true);
    audio.join();
    EXPECT_EQ(heapCalls.load(), 0u);
    synth.SetRunningSynthState(nullptr);
    EXPECT_EQ(graph.GetAudioInputModules().size(), kModules);
}
