// Lines queued without locking come out whole, in order and once; a full queue drops and counts.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/diagnostic_queue.h"
#include "core/diagnostic_writer.h"
#include "duredod4/ports/diagnostics.h"
#include "platform/os/os_log.h"

using Voltarium::DiagnosticQueue;

namespace
{

/** The whole content of a file, which is closed. */
std::string ReadBack(std::FILE* file)
{
    // ftell gives the length because the position still stands at the end after writing. Call this
    // straight after the last write, before anything seeks.
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

/** Everything the queue writes out now. */
std::string Drain(DiagnosticQueue& queue)
{
    std::FILE* file = std::tmpfile();
    queue.WriteTo(file);
    return ReadBack(file);
}

} // namespace

TEST(DiagnosticQueue, LinesWaitUntilWrittenAndComeOutAsGiven)
{
    auto queue = std::make_unique<DiagnosticQueue>();
    EXPECT_EQ(Drain(*queue), "");
    EXPECT_TRUE(queue->Post("Failed to append MIDI event, you might want to increase kMaxMidi\n"));
    EXPECT_TRUE(queue->PostFormat("unknown operation type in ProcessOperations: %d\n", 13));
    EXPECT_TRUE(queue->Post(std::string(500, 'x').append("\n").c_str()));
    EXPECT_TRUE(queue->PostFormat("%s\n", std::string(500, 'y').c_str()));

    // An overlong line is cut but stays a line: kLineLength - 2 characters of text plus the
    // newline, which leaves one byte of kLineLength for a terminating zero. Post and PostFormat
    // must cut alike.
    const std::string cutX = std::string(DiagnosticQueue::kLineLength - 2, 'x') + "\n";
    const std::string cutY = std::string(DiagnosticQueue::kLineLength - 2, 'y') + "\n";
    EXPECT_EQ(Drain(*queue), "Failed to append MIDI event, you might want to increase kMaxMidi\n"
                             "unknown operation type in ProcessOperations: 13\n" +
                                 cutX + cutY);
    EXPECT_EQ(Drain(*queue), "");
}

TEST(DiagnosticQueue, AFullQueueDropsCountsAndRecovers)
{
    auto queue = std::make_unique<DiagnosticQueue>();
    for (int lap = 0; lap < 3; ++lap) // the ring wraps more than once
    {
        SCOPED_TRACE(lap);
        std::size_t queued = 0;
        // Nothing is written out during this loop, so the first kCapacity posts are taken and the
        // last five refused.
        for (std::size_t i = 0; i < DiagnosticQueue::kCapacity + 5; ++i)
            queued += queue->PostFormat("line %zu\n", i) ? 1 : 0;
        EXPECT_EQ(queued, DiagnosticQueue::kCapacity);
        // The count runs on across laps and is not reset by writing: 5, 10, then 15. The notice
        // checked below reports just the five lines lost since the previous one.
        EXPECT_EQ(queue->GetDroppedCount(), 5u * static_cast<unsigned>(lap + 1));

        const std::string text = Drain(*queue);
        // rfind limited to position 0 is a prefix test: the oldest line must come out first, even
        // after the ring has wrapped.
        EXPECT_EQ(text.rfind("line 0\n", 0), 0u);
        const std::string last = "line " + std::to_string(DiagnosticQueue::kCapacity - 1) + "\n";
        EXPECT_NE(text.find(last + "Diagnostics: 5 lines lost (queue full)\n"), std::string::npos);
        EXPECT_EQ(Drain(*queue), "") << "the loss is told once";
    }
}

TEST(DiagnosticQueue, ConcurrentProducersStressLosesAndMixesNothing)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 20000;
    auto queue = std::make_unique<DiagnosticQueue>();
    std::atomic<int> running{kThreads};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
    {
        producers.emplace_back([&queue, &running, t] {
            for (int i = 0; i < kLines; ++i)
            {
                // Each refused attempt also counts as a drop, so the output can hold loss notices
                // between the payload lines although every line is posted again until it is taken.
                while (!queue->PostFormat("%d %d %s\n", t, i, "payload that must arrive whole"))
                    std::this_thread::yield(); // full: wait for the writer, so every line is accounted for
            }
            running.fetch_sub(1);
        });
    }
    std::FILE* file = std::tmpfile();
    // This thread is the one consumer while the producers run.
    while (running.load() > 0)
        queue->WriteTo(file);
    for (std::thread& producer : producers)
        producer.join();
    // A producer can post its last lines after the loop's final WriteTo and before it lowers
    // running, so one more write after the joins is needed to collect them.
    queue->WriteTo(file);
    const std::string written = ReadBack(file);

    // Holds the number expected next from each producer. Producers may interleave, but each must
    // count 0, 1, 2 and so on; together with the total of 80000 lines this rules out lost and
    // doubled ones.
    int next[kThreads] = {};
    std::size_t lines = 0;
    for (std::size_t start = 0; start < written.size();)
    {
        const std::size_t end = written.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        int t = -1, i = -1;
        char payload[64] = {};
        const std::string line = written.substr(start, end - start);
        if (line.rfind("Diagnostics:", 0) == 0)
        {
            start = end + 1;
            continue;
        }
        // The set %63[^\n] reads the rest of the line, spaces included, and leaves room for the
        // terminator in the 64-byte payload.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %63[^\n]", &t, &i, payload), 3) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << "each producer's lines keep their order";
        EXPECT_STREQ(payload, "payload that must arrive whole");
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(kThreads * kLines));
}

TEST(DiagnosticWriter, QueuesTheLibrarysAndTheRealTimeLinesWhileAnEngineLives)
{
    // Empties the shared queue before the capture begins, so lines left by earlier tests do not
    // end up in the compared text.
    DiagnosticQueue::FlushShared();
    testing::internal::CaptureStderr();
    {
        Voltarium::DiagnosticWriter writer;
        Voltarium::DiagnosticWriter second; // writers share one thread
        // The shared queue outlives single tests, so its drop count is compared with an earlier
        // reading and not with zero.
        const std::size_t before = DiagnosticQueue::Shared().GetDroppedCount();
        nd4::ReportAssertFailed("../duredod4/duredod4", 36);
        nd4::ReportLine(nd4::kMidiOverflowMessage);
        kx4::os::LogTextRealTime("unknown operation type in ProcessOperations: %d\n", 13);
        EXPECT_EQ(DiagnosticQueue::Shared().GetDroppedCount(), before);
    } // the last writer writes out what is left
    // No writer is alive now, so these lines must reach stderr without a flush, and after the
    // queued ones.
    nd4::ReportLine("direct again\n");
    kx4::os::LogTextRealTime("direct %s\n", "too");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Assert failed ../duredod4/duredod4:36\n"
              "Failed to append MIDI event, you might want to increase kMaxMidi\n"
              "unknown operation type in ProcessOperations: 13\n"
              "direct again\n"
              "direct too\n");
}
