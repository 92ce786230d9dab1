// The AAX shell's own mechanics, with a stand-in engine beside it that records what the shell sends: the host
// callback's answers, MIDI packets turned into events, the transport, mono slices, chunk room and the view.

#include "fake_aax_host.h"
#include "fake_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace aax_fake_host
{
namespace
{

namespace fs = std::filesystem;
using aax_fake_engine::FakeEngine;

constexpr AAX_CTypeID kChunkID = AAX_FourCC('V', 'S', 'T', ' ');

/** The effect shell copied into a folder of its own, with the stand-in engine under the effect engine's name. */
struct ShellWithFakeEngine
{
    // Copy and link come before the load, so the engine already lies next to the shell under the
    // expected name when describe runs. A library that fails to load leaves described at its error
    // value.
    ShellWithFakeEngine()
    {
        // mkdtemp overwrites the six X in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/aax_fake_engine_XXXXXX";
        folder = mkdtemp(name);
        fs::copy_file(VOLTARIUM_KX4_AAX_EFFECT, folder / "voltarium_kx4_aax_effect.so");
        // With a link, the shell's load and the dlopen below resolve to the same file, and the
        // loader hands both the same library with the same globals. A copy would be a second
        // library with its own list of instances, and the tests would look at the wrong one.
        fs::create_symlink(FAKE_ENGINE, folder / "Voltarium KX-4 Effect Shared.bin");
        library = std::make_unique<ShellLibrary>((folder / "voltarium_kx4_aax_effect.so").string());
        if (library->loaded())
            described = library->describe(collection);
        // RTLD_LOCAL keeps the engine's symbols out of the global scope, so they are looked up
        // through this handle. If the open fails, both procedures stay null and SetUp stops the
        // test.
        engineLibrary = dlopen(FAKE_ENGINE, RTLD_NOW | RTLD_LOCAL);
        if (engineLibrary != nullptr)
        {
            instances = reinterpret_cast<aax_fake_engine::InstancesProc>(dlsym(engineLibrary, "FakeEngineInstances"));
            refuse = reinterpret_cast<aax_fake_engine::RefuseProc>(dlsym(engineLibrary, "FakeEngineRefuse"));
        }
    }
    // remove_all deletes the link itself and not its target, so the built engine survives the
    // cleanup.
    ~ShellWithFakeEngine() { fs::remove_all(folder); }

    fs::path folder;
    std::unique_ptr<ShellLibrary> library;
    FakeCollection collection;
    AAX_Result described = AAX_ERROR_NULL_OBJECT;
    void* engineLibrary = nullptr;
    aax_fake_engine::InstancesProc instances = nullptr;
    aax_fake_engine::RefuseProc refuse = nullptr;
};

// Built on first use and shared by the tests of this process. The engine's list of instances and
// its refuse switch therefore carry over from test to test, and a test that turns refusal on must
// turn it off again.
ShellWithFakeEngine& Shell()
{
    static ShellWithFakeEngine shell;
    return shell;
}

class AaxWrapper : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body. The load is checked first because its message
    // holds the loader's reason, which the later checks would hide.
    void SetUp() override
    {
        ASSERT_TRUE(Shell().library->loaded()) << Shell().library->error();
        ASSERT_EQ(Shell().described, AAX_SUCCESS);
        ASSERT_NE(Shell().instances, nullptr);
    }

    std::unique_ptr<FakeInstance> Create(AAX_EStemFormat format = AAX_eStemFormat_Stereo)
    {
        auto instance = std::make_unique<FakeInstance>(*Shell().collection.effects.at(0).second, format);
        engine = Shell().instances()->back();
        return instance;
    }

    // Calls the shell the way the engine does, through the callback it was handed and with its own
    // effect as the sender. The float argument is fixed at 0, so a value that arrives at the host
    // must have come from somewhere else.
    VstIntPtr Ask(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return engine->host(&engine->effect, opcode, index, value, ptr, 0.0f);
    }

    FakeEngine* engine = nullptr;
};

TEST_F(AaxWrapper, HostCallbackAnswersAsAnAaxHost)
{
    auto instance = Create();
    ASSERT_NE(instance->effect, nullptr);
    // While the engine was constructed the shell knew no instance yet, and still answered.
    EXPECT_EQ(engine->productStringAtConstruction, "ORX AAX2 Host");
    EXPECT_EQ(engine->timeAtConstruction, 0);
    // FakeController starts at -1, so 7 shows that the shell reported a latency while the instance
    // was set up.
    EXPECT_EQ(instance->controller.latency, 7);

    EXPECT_EQ(Ask(audioMasterVersion), 2400);
    EXPECT_EQ(Ask(audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow")), 1);
    EXPECT_EQ(Ask(audioMasterCanDo, 0, 0, const_cast<char*>("sendVstEvents")), 0);
    EXPECT_EQ(Ask(audioMasterGetProductString), 0); // no buffer
    EXPECT_EQ(Ask(audioMasterVendorSpecific, CCONST('O', 'R', 'W', 'T')), 0);
    EXPECT_NE(Ask(audioMasterGetTime), 0);
    EXPECT_EQ(engine->host(nullptr, audioMasterSizeWindow, 640, 480, nullptr, 0.0f), 0); // no instance

    // The engine automates its parameter 3: the host sees AAX parameter "3" change to the engine's value.
    engine->parameters[3] = 0.7f;
    EXPECT_EQ(Ask(audioMasterAutomate, 3, 0, nullptr), 0);
    // Ask passed 0 as the float argument, so the posted 0.7 was read back from the engine's
    // parameter.
    ASSERT_EQ(instance->automation.posted.size(), 1u);
    EXPECT_EQ(instance->automation.posted[0].first, "3");
    // The engine's float is widened to double, which gives about 0.69999999. Comparing with the
    // double 0.7 would fail.
    EXPECT_DOUBLE_EQ(instance->automation.posted[0].second, 0.7f);
    // Identifier "3" sits at position 4 because the list is shifted by one, with the bypass at
    // position 0. FakeAutomation applies the request at once, so the new value can be read without
    // another step.
    EXPECT_DOUBLE_EQ(instance->effect->GetParameter(4)->GetNormalizedValue(), 0.7f);
    Ask(audioMasterBeginEdit, 3);
    Ask(audioMasterEndEdit, 3);
    EXPECT_EQ(instance->automation.touched, std::vector<std::string>{"3"});
    EXPECT_EQ(instance->automation.released, std::vector<std::string>{"3"});
    // Indices that are no engine parameter are answered 0 and change nothing.
    for (VstInt32 index : {-1, 8, 1000})
    {
        EXPECT_EQ(Ask(audioMasterAutomate, index), 0);
        EXPECT_EQ(Ask(audioMasterBeginEdit, index), 0);
        EXPECT_EQ(Ask(audioMasterEndEdit, index), 0);
    }
    // Both counts are still those of parameter 3 above, which shows that the bad indices reached
    // neither list.
    EXPECT_EQ(instance->automation.posted.size(), 1u);
    EXPECT_EQ(instance->automation.touched.size(), 1u);

    // The host's change of AAX parameter "5" reaches engine parameter 5.
    EXPECT_EQ(instance->effect->UpdateParameterNormalizedValue("5", 0.4), AAX_SUCCESS);
    // The host's double is narrowed to the engine's float, hence the comparison in float
    // precision.
    EXPECT_FLOAT_EQ(engine->parameters[5], 0.4f);
    EXPECT_EQ(instance->effect->GetParameter(6)->GetValueString(), "0.40");
}

TEST_F(AaxWrapper, MidiPacketsBecomeEventsOfTheBlock)
{
    auto instance = Create();
    AAX_CMidiPacket packet;
    packet.mTimestamp = 100;
    packet.mLength = 1; // not looked at
    packet.mData[0] = 0x90;
    packet.mData[1] = 64;
    packet.mData[2] = 99;
    // A fourth byte that isn't zero lets the check of midiData[3] below show that only three bytes
    // are taken over.
    packet.mData[3] = 0x55;
    packet.mIsImmediate = true;
    // Queued before the handmade packet, so it must come out as event 0. It isn't marked
    // immediate, which is why its flags are expected to be 0.
    instance->noteOn(0, 60);
    instance->midi.packets.push_back(packet);
    instance->render(256);
    ASSERT_EQ(engine->blocks.size(), 1u);
    const auto& events = engine->blocks[0].events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].deltaFrames, 0);
    EXPECT_EQ(events[0].flags, 0);
    EXPECT_EQ(events[1].type, kVstMidiType);
    EXPECT_EQ(events[1].byteSize, 32);
    EXPECT_EQ(events[1].deltaFrames, 100);
    EXPECT_EQ(events[1].flags, kVstMidiEventIsRealtime);
    EXPECT_EQ(events[1].midiData[0], 0x90);
    EXPECT_EQ(events[1].midiData[1], 64);
    EXPECT_EQ(events[1].midiData[2], 99);
    EXPECT_EQ(events[1].midiData[3], 0);
    EXPECT_EQ(events[1].noteOffVelocity, 64);
    EXPECT_EQ(events[1].noteLength, 0);

    // At most 10000 packets per block; a block without packets hands no events.
    for (int i = 0; i < 10005; ++i)
        instance->noteOn(static_cast<std::uint32_t>(i % 256), 60);
    instance->render(256);
    EXPECT_EQ(engine->blocks[1].events.size(), 10000u);
    // render empties the queue after the call, so the five packets over the limit are dropped and
    // don't turn up in this block.
    instance->render(256);
    EXPECT_TRUE(engine->blocks[2].events.empty());
}

TEST_F(AaxWrapper, TransportGivesTheEngineTempoAndPosition)
{
    auto instance = Create();
    constexpr int kFrames = 480;
    instance->render(kFrames); // stopped
    // The shell reads the transport during render, so a change made here counts from the next
    // block on.
    instance->transport.playing = true;
    instance->transport.tempo = 90.0;
    instance->render(kFrames);
    instance->render(kFrames);
    instance->transport.playing = false;
    instance->render(kFrames);
    instance->transport.playing = true;
    instance->render(kFrames);
    // Quarter notes in one block: 480 * 90 / (60 * 48000) = 0.015.
    const double step = kFrames * 90.0 / (60.0 * 48000.0);
    struct Expected
    {
        double ppq;
        VstInt32 flags;
        double tempo;
    };
    // One row per render call above. Each position is that of the block's start: the first playing
    // block has 0 and the second 0.015. Stopping drops the position, so the last block starts
    // again at 0 and not at 0.03. While stopped, only the tempo is flagged as valid.
    const Expected expected[] = {
        {0.0, kVstTempoValid, 120.0},
        {0.0, kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid, 90.0},
        {step, kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid, 90.0},
        {0.0, kVstTempoValid, 90.0},
        {0.0, kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid, 90.0},
    };
    ASSERT_EQ(engine->blocks.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        const VstTimeInfo& time = engine->blocks[i].time;
        // The position is computed and gets a tolerance, while tempo and sample rate are passed
        // through and must match exactly.
        EXPECT_NEAR(time.ppqPos, expected[i].ppq, 1e-12) << "block " << i;
        EXPECT_EQ(time.flags, expected[i].flags) << "block " << i;
        EXPECT_EQ(time.tempo, expected[i].tempo) << "block " << i;
        EXPECT_EQ(time.sampleRate, 48000.0) << "block " << i;
        EXPECT_EQ(time.timeSigNumerator, 4);
    }
}

TEST_F(AaxWrapper, AMonoBlockGoesThroughInSlicesOfThePartnerBuffer)
{
    auto instance = Create(AAX_eStemFormat_Mono);
    instance->noteOn(6000, 60);
    instance->noteOn(9000, 61); // beyond the block: handed with the last slice
    const std::vector<float> x(8192, 0.125f);
    const auto out = instance->render(8192, {x});
    // 8192 frames make two slices of 4096.
    ASSERT_EQ(engine->blocks.size(), 2u);
    for (const auto& block : engine->blocks)
    {
        EXPECT_EQ(block.frames, 4096);
        EXPECT_TRUE(block.inputsShared); // both engine inputs get the one channel
    }
    EXPECT_TRUE(engine->blocks[0].events.empty());
    ASSERT_EQ(engine->blocks[1].events.size(), 2u);
    // Offsets are counted from the start of the slice: 6000 - 4096 = 1904. The late note becomes
    // 9000 - 4096 = 4904, which lies past the slice's 4096 frames and isn't clamped.
    EXPECT_EQ(engine->blocks[1].events[0].deltaFrames, 6000 - 4096);
    EXPECT_EQ(engine->blocks[1].events[1].deltaFrames, 9000 - 4096);
    // The mono output is the mean of the engine's two channels, (0.25 + 0.75) / 2 = 0.5, and
    // differs from the input's 0.125. ASSERT stops at the first wrong sample instead of reporting
    // thousands.
    for (float sample : out[0])
        ASSERT_EQ(sample, (0.25f + 0.75f) * 0.5f);

    // Stereo: one call, both channels as the engine wrote them.
    auto stereo = Create();
    const auto both = stereo->render(8192, {x, x});
    // Create moved engine to the stereo instance, so this counts only its own blocks: 8192 frames
    // in one piece.
    ASSERT_EQ(engine->blocks.size(), 1u);
    EXPECT_FALSE(engine->blocks[0].inputsNull);
    EXPECT_EQ(both[0], std::vector<float>(8192, 0.25f));
    EXPECT_EQ(both[1], std::vector<float>(8192, 0.75f));
}

TEST_F(AaxWrapper, AChunkMustFitTheRoomReportedForIt)
{
    auto instance = Create();
    std::uint32_t room = 0;
    ASSERT_EQ(instance->effect->GetChunkSize(kChunkID, &room), AAX_SUCCESS);
    // Twice the ten characters of the state plus a fixed reserve: 20 + 131072 = 131092 bytes.
    EXPECT_EQ(room, 2 * 10 + 131072u); // "fake state"

    // The engine's state grew between the size request and the chunk request.
    const std::size_t fits = room - 56;
    for (std::size_t grown : {fits, fits + 1, std::size_t{1} << 20})
    {
        engine->chunk.assign(grown, 's');
        // The fill pattern lets the refused sizes prove that not even the header was touched.
        std::vector<char> chunk(room, '\xAB');
        const AAX_Result result =
            instance->effect->GetChunk(kChunkID, reinterpret_cast<AAX_SPlugInChunk*>(chunk.data()));
        if (grown == fits)
        {
            EXPECT_EQ(result, AAX_SUCCESS);
            EXPECT_EQ(reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())->fSize, static_cast<std::int32_t>(fits));
            EXPECT_EQ(chunk.back(), 's');
        }
        else
        {
            EXPECT_EQ(result, AAX_ERROR_INCORRECT_CHUNK_SIZE) << grown;
            EXPECT_EQ(chunk, std::vector<char>(room, '\xAB')) << "nothing written for " << grown;
        }
    }

    engine->chunk = "restored";
    const auto chunk = instance->saveChunk();
    // The engine's state is changed after saving, so "restored" below can only come from the saved
    // bytes.
    engine->chunk = "other";
    EXPECT_EQ(instance->loadChunk(chunk), AAX_SUCCESS);
    EXPECT_EQ(engine->setChunk, "restored");
}

TEST_F(AaxWrapper, TheEditorOpensOnlyInANativeContainer)
{
    auto instance = Create();
    // The procedure returns a raw pointer that the caller owns. Declared after the instance, the
    // GUI is destroyed before the effect it was initialised with.
    std::unique_ptr<AAX_IEffectGUI> gui(instance->guiProc());
    gui->Initialize(instance->effect.get());
    AAX_Point size;
    ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.vert, 300.0f);
    EXPECT_EQ(size.horz, 400.0f);

    // Only the address is used, as a recognisable parent handle; no real window is involved.
    int window = 0;
    FakeViewContainer none;
    none.ptr = &window;
    gui->SetViewContainer(&none);
    // The container has a pointer but keeps its default type, so the type alone decides that the
    // editor isn't opened. The shell still remembers the container, as the resize below shows.
    EXPECT_EQ(engine->editorParent, nullptr);
    // The engine resizes its editor: the open view's container follows (height = value, width = index).
    EXPECT_EQ(Ask(audioMasterSizeWindow, 640, 480), 1);
    ASSERT_EQ(none.sizes.size(), 1u);
    EXPECT_EQ(none.sizes[0].vert, 480.0f);
    EXPECT_EQ(none.sizes[0].horz, 640.0f);
    gui->SetViewContainer(nullptr);
    EXPECT_EQ(Ask(audioMasterSizeWindow, 640, 480), 1); // no view: nothing to resize
    EXPECT_EQ(none.sizes.size(), 1u);

    for (AAX_EViewContainer_Type type : {AAX_eViewContainer_Type_HWND, AAX_eViewContainer_Type_NSView})
    {
        engine->received.clear();
        FakeViewContainer native;
        native.type = type;
        native.ptr = &window;
        gui->SetViewContainer(&native);
        EXPECT_EQ(engine->editorParent, &window);
        gui->SetViewContainer(nullptr);
        EXPECT_EQ(engine->received, (std::vector<std::string>{"editOpen", "editClose"}));
        // Cleared by hand so that the next round's check can't pass on the pointer left from this
        // one.
        engine->editorParent = nullptr;
    }
}

TEST_F(AaxWrapper, WithoutAnEngineAnInstanceHasOnlyBypassAndRendersSilence)
{
    Shell().refuse(true);
    FakeCollection collection;
    // Described into a collection of its own, so the shared one keeps the effect registered while
    // the engine was available; the instance below is made from that.
    EXPECT_EQ(Shell().library->describe(collection), AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE(collection.effects.empty());
    // Create isn't used here because its back() would fetch the engine of another instance.
    auto instance = std::make_unique<FakeInstance>(*Shell().collection.effects.at(0).second);
    // Switched back before the first assertion that could leave the test, or the tests that follow
    // would get no engine either. This instance stays without one.
    Shell().refuse(false);
    ASSERT_NE(instance->effect, nullptr);
    EXPECT_EQ(instance->initResult, AAX_SUCCESS);
    ASSERT_EQ(instance->effect->GetNumberOfParameters(), 1);
    EXPECT_EQ(instance->effect->GetParameter(0)->Identifier(), "MasterBypassID");

    instance->noteOn(0, 60);
    const std::vector<float> x(256, 0.5f);
    const auto out = instance->render(256, {x, x});
    // The input is 0.5 and render fills the outputs with 1.0e6 beforehand, so zeros show that the
    // shell wrote silence rather than passing the input on or leaving the buffers alone.
    EXPECT_EQ(out[0], std::vector<float>(256, 0.0f));
    EXPECT_EQ(out[1], std::vector<float>(256, 0.0f));

    std::uint32_t room = 0;
    EXPECT_EQ(instance->effect->GetChunkSize(kChunkID, &room), AAX_ERROR_NULL_OBJECT);
    std::vector<char> chunk(4096, '\0');
    auto* header = reinterpret_cast<AAX_SPlugInChunk*>(chunk.data());
    EXPECT_EQ(instance->effect->GetChunk(kChunkID, header), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(instance->effect->SetChunk(kChunkID, header, static_cast<std::uint32_t>(chunk.size())),
              AAX_ERROR_NULL_OBJECT);
    std::unique_ptr<AAX_IEffectGUI> gui(instance->guiProc());
    gui->Initialize(instance->effect.get());
    AAX_Point size;
    EXPECT_EQ(gui->GetViewSize(&size), AAX_ERROR_NULL_OBJECT);
    FakeViewContainer container;
    container.type = AAX_eViewContainer_Type_HWND;
    container.ptr = &size;
    // Accepted although there is no editor to open, and the same goes for taking the container
    // away again.
    EXPECT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    EXPECT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
}

} // namespace
} // namespace aax_fake_host
