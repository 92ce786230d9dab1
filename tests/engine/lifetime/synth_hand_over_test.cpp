// Documents the engine runs from a host thread: silent until handed over on the message thread, silent again once
// replaced, and never started when replaced before the hand-over ran.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <thread>

#include "engine/support/document_fixture.h"
#include "engine/synth.h"

using namespace EngineTest;
using Voltarium::Document;

namespace
{

bool Ticks(Document* document)
{
    return document->GetRackSystem().isTimerRunning();
}

/** Runs the call on a thread of its own, as a plug-in host calls, while this thread dispatches no message. */
template <typename Call>
void OnHostThread(Call call)
{
    std::thread host(call);
    host.join();
}

/** Dispatches messages until the document ticks, for at most five seconds. */
bool PumpUntilTicking(Document* document)
{
    for (int i = 0; i < 500 && !Ticks(document); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return Ticks(document);
}

std::unique_ptr<Document> BuildOnHostThread()
{
    std::unique_ptr<Document> document;
    OnHostThread([&] { document = std::make_unique<Document>(48000.0, "", nullptr, kProgram); });
    return document;
}

} // namespace

using SynthHandOver = DocumentTest;

TEST_F(SynthHandOver, DocumentsRunFromAHostThreadTickOnlyWhileHandedOver)
{
    auto synth = std::make_unique<Voltarium::Synth>();
    testing::internal::CaptureStderr();

    OnHostThread([&] { synth->Initialize(48000.0f); });
    Document* initial = synth->GetRunningDocument();
    ASSERT_NE(initial, nullptr);
    EXPECT_FALSE(Ticks(initial));
    EXPECT_TRUE(PumpUntilTicking(initial));

    // Two documents run in turn before the message thread gets to run: the replaced ones stop at once (the
    // engine's own goes to the retire list, deleted only by a later message-thread callback), and the one
    // replaced before its hand-over is never started.
    std::unique_ptr<Document> first = BuildOnHostThread();
    std::unique_ptr<Document> second = BuildOnHostThread();
    EXPECT_FALSE(Ticks(first.get()));
    OnHostThread([&] { synth->SetRunningDocument(first.get(), false); });
    EXPECT_FALSE(Ticks(initial));
    OnHostThread([&] { synth->SetRunningDocument(second.get(), false); });
    EXPECT_FALSE(Ticks(first.get()));
    EXPECT_FALSE(Ticks(second.get()));
    EXPECT_TRUE(PumpUntilTicking(second.get()));
    EXPECT_FALSE(Ticks(first.get()));

    // Made the running one on the message thread, a document ticks at once.
    ASSERT_TRUE(synth->SetRunningDocument(first.get(), false));
    EXPECT_TRUE(Ticks(first.get()));
    EXPECT_FALSE(Ticks(second.get()));

    synth->Terminate();
    EXPECT_FALSE(Ticks(first.get()));
    testing::internal::GetCapturedStderr();
    first.reset();
    second.reset();
    synth.reset();
}
