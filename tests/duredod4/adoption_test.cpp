/*
 * Checks how a module publishes the ports of modules embedded in it. ComposeIOName() builds the
 * public name from a rename map, a prefix and a suffix, and the adopting calls enter the embedded
 * ports in the composite's registry under such names. A port's id is its byte offset from the
 * start of the module that publishes it, so the same port has one id in its own class and another
 * in the composite. The registry belongs to the class: the first object fills it, and later
 * objects find it complete.
 */
#include "duredod4/duredod4.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Gives the id a port should have: its distance in bytes from the start of the module.
template <typename T>
nd4::IOId OffsetIn(const nd4::ModuleBase& object, const T& port)
{
    return reinterpret_cast<const char*>(&port) - reinterpret_cast<const char*>(&object);
}

TEST(ComposeIOName, PrefixSuffixAndRenameRules)
{
    const nd4::IORenameMap none;
    // The map is applied before prefix and suffix. "gain" has no in/out start of its own, but its
    // replacement "inGain" does, so "Left" goes after "in": "inLeftGain2".
    const nd4::IORenameMap renames{{"inCutoff", "inFrequency"}, {"gain", "inGain"}};
    const struct
    {
        const char* name;
        const char* prefix;
        const char* suffix;
        const nd4::IORenameMap& renames;
        // A prefix goes after a leading "in" or "out", else to the front. An underscore is put in
        // only where a digit would meet a digit: "inAudio1" with "2" gives "inAudio1_2", while
        // "inAudio" with "1" gives "inAudio1".
        const char* expected;
    } cases[] = {
        {"inAudio", "Left", "", none, "inLeftAudio"},
        {"outAudio", "Left", "", none, "outLeftAudio"},
        {"gain", "Left", "", none, "Leftgain"},
        {"input", "X", "", none, "inXput"}, // any name that starts with "in"
        {"inAudio1", "", "2", none, "inAudio1_2"},
        {"inAudio1", "", "_1", none, "inAudio1_1"},
        {"inAudio", "", "1", none, "inAudio1"},
        {"outLed", "", "12", none, "outLed12"},
        {"inAudio", "", "", none, "inAudio"},
        {"inCutoff", "", "", renames, "inFrequency"},
        {"gain", "Left", "2", renames, "inLeftGain2"}, // the replacement is composed further
        {"", "", "3", none, "3"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(nd4::ComposeIOName(c.name, c.prefix, c.suffix, c.renames), c.expected)
            << c.name << " / " << c.prefix << " / " << c.suffix;
    }
}

// A mono stage with ports of several kinds.
class MonoStage final : public nd4::Module<MonoStage>
{
public:
    // Seven named ports in all, three of them audio (inAudio, inFM, outAudio). The registry sizes
    // expected below follow from these numbers.
    nd4::InputVar inCutoff{this, "inCutoff", 0.0f};
    nd4::InputVar inMod{this, "inMod", 0.0f};
    nd4::OutputLed outClipLed{this, "outClipLed", 0.0f};
    nd4::InputBuffer inAudio{this, "inAudio"};
    nd4::InputBuffer inFM{this, "inFM"};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::InputMidi inMidi{this, "inMidi"};

    explicit MonoStage(float rate) : Module(rate) {}
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

// Two channels: its own shared inputs, the channels' audio adopted per channel, the FM input forwarded.
class StereoStage final : public nd4::Module<StereoStage>
{
public:
    nd4::InputBuffer inFM{this, "inFM"};
    // The channels are direct members, so their ports lie at the same offsets in every
    // StereoStage. Ids stored once per class depend on that.
    MonoStage channel1{44100.0f};
    MonoStage channel2{44100.0f};

    explicit StereoStage(float rate) : Module(rate)
    {
        // The channels were built with 44100 before this body runs, so the real rate has to be
        // handed on.
        channel1.SetSampleRate(rate);
        channel2.SetSampleRate(rate);
        if (!IsIORegistryComplete())
        {
            // inFM is renamed first and then numbered, which gives "inChannelFM1", apart from the
            // composite's own "inFM".
            AdoptChannelAudioIO(channel1, "", 1, {{"inFM", "inChannelFM"}});
            AdoptChannelAudioIO(channel2, "", 2, {{"inFM", "inChannelFM"}});
        }
        // Outside the registry check, because the forward pointers belong to each object and not
        // to the class.
        channel1.inFM.Forward(&inFM);
        channel2.inFM.Forward(&inFM);
    }
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(Adoption, ChannelAudioIsPublishedUnderChannelNumbers)
{
    StereoStage stereo(48000.0f);
    EXPECT_EQ(stereo.channel2.sampleRate, 48000.0f);
    const struct
    {
        const char* name;
        const void* port;
    } cases[] = {
        {"inAudio1", &stereo.channel1.inAudio},
        {"inAudio2", &stereo.channel2.inAudio},
        {"outAudio1", &stereo.channel1.outAudio},
        {"outAudio2", &stereo.channel2.outAudio},
        {"inChannelFM1", &stereo.channel1.inFM},
        {"inChannelFM2", &stereo.channel2.inFM},
        {"inFM", &stereo.inFM},
    };
    for (const auto& c : cases)
    {
        const nd4::IOId id = stereo.GetIOIdByName(c.name);
        EXPECT_EQ(id, reinterpret_cast<const char*>(c.port) - reinterpret_cast<const char*>(&stereo)) << c.name;
    }
    EXPECT_EQ(&stereo.GetOutputBuffer(stereo.GetIOIdByName("outAudio2")), &stereo.channel2.outAudio);
    // Audio only: the CV, LED and MIDI ports of the channels stay private.
    EXPECT_EQ(stereo.GetIORegistry().ioByName.size(), 7u);
    // The embedded class keeps its own registry.
    EXPECT_EQ(stereo.channel1.GetIOIdByName("inAudio"), OffsetIn(stereo.channel1, stereo.channel1.inAudio));

    // The engine connects the composite's FM input; both channels read it.
    nd4::OutputBuffer producer(nullptr, nullptr, 1.0f);
    stereo.GetInputBuffer(stereo.GetIOIdByName("inFM")).SetSource(&producer);
    EXPECT_EQ(stereo.channel1.inFM.Samples(), producer.samples);
    EXPECT_EQ(stereo.channel2.inFM.Samples(), producer.samples);
    // One wire counts as one consumer, though both channels read through it: forwarding inputs are
    // not counted.
    EXPECT_EQ(producer.consumerCount, 1u);

    StereoStage second(44100.0f);
    EXPECT_TRUE(second.IsIORegistryComplete());
    // Still 7, so building a second object added no entries.
    EXPECT_EQ(second.GetIORegistry().ioByName.size(), 7u);
}

// Two embedded stages adopted whole, with suffixes and a prefix.
class DualStage final : public nd4::Module<DualStage>
{
public:
    MonoStage first{44100.0f};
    MonoStage second{44100.0f};

    explicit DualStage(float rate) : Module(rate)
    {
        if (!IsIORegistryComplete())
        {
            AdoptSubModuleIO(first, "", "_1", {});
            // The prefix lands behind "in" or "out" and the suffix at the end: inCutoff becomes
            // "inRightCutoff_2".
            AdoptSubModuleIO(second, "Right", "_2", {});
        }
    }
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(Adoption, WholeSubModuleIsPublishedWithComposedNames)
{
    DualStage dual(44100.0f);
    const struct
    {
        const char* name;
        const void* port;
        nd4::IOKind kind;
    } cases[] = {
        {"inCutoff_1", &dual.first.inCutoff, nd4::kCVInput},
        {"outClipLed_1", &dual.first.outClipLed, nd4::kCVOutput},
        {"inMidi_1", &dual.first.inMidi, nd4::kMidiInput},
        {"inRightCutoff_2", &dual.second.inCutoff, nd4::kCVInput},
        {"outRightAudio_2", &dual.second.outAudio, nd4::kAudioOutput},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(dual.GetIOIdByName(c.name),
                  reinterpret_cast<const char*>(c.port) - reinterpret_cast<const char*>(&dual))
            << c.name;
        // An LED port counts as a CV output here.
        EXPECT_EQ(dual.GetIOTypeByName(c.name), c.kind) << c.name;
    }
    // All seven ports of each stage are adopted: 2 x 7 = 14.
    EXPECT_EQ(dual.GetIORegistry().ioByName.size(), 14u);
}

TEST(Adoption, ResetOfACompositeRestartsAdoptedCVInputs)
{
    DualStage dual(44100.0f);
    // A read clears the port's first-read marker, so the 1.0 expected below can only come from
    // Reset() on the composite.
    dual.first.inCutoff.Read();
    dual.second.inMod.Read();
    dual.Reset();
    EXPECT_EQ(dual.first.inCutoff.firstReadMarker, 1.0f);
    EXPECT_EQ(dual.second.inMod.firstReadMarker, 1.0f);
}

// An embedded class whose objects are never built with names: its registry stays empty.
class Anonymous final : public nd4::Module<Anonymous>
{
public:
    // Without an owner and a name, a port is not entered in the class registry.
    nd4::InputVar inHidden{nullptr, nullptr, 0.0f};
    nd4::OutputBuffer outHidden{nullptr, nullptr, 0.0f};

    explicit Anonymous(float rate) : Module(rate) {}
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

class HoldsAnonymous final : public nd4::Module<HoldsAnonymous>
{
public:
    nd4::OutputVar outValue{this, "outValue", 0.0f};
    Anonymous inner{44100.0f};

    explicit HoldsAnonymous(float rate) : Module(rate) { AdoptSubModuleIO(inner, "", "_1", {}); }
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(Adoption, EmptyEmbeddedRegistryAdoptsNothing)
{
    HoldsAnonymous holder(44100.0f);
    // Only outValue is listed.
    EXPECT_EQ(holder.GetIORegistry().ioByName.size(), 1u);
    // This is the first object of its class, and the registry still reads as incomplete after its
    // constructor has run.
    EXPECT_FALSE(holder.IsIORegistryComplete());
}

} // namespace
