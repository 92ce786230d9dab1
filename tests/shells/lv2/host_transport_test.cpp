// The host's transport as the engine reads it: positions in quarter notes from bars and beats of any beat unit,
// running on between the host's positions, and values a host should not send left out.

#include "shells/lv2/host_transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lv2_test
{
namespace
{

using kx4::lv2::HostTransport;
using kx4::lv2::PositionUpdate;

TEST(HostTransport, StartsStoppedAtTheStartAtOneHundredTwentyBeatsPerMinute)
{
    const HostTransport transport(48000.0);
    const VstTimeInfo& info = transport.TimeInfo();
    EXPECT_EQ(info.ppqPos, 0.0);
    EXPECT_EQ(info.tempo, 120.0);
    EXPECT_EQ(info.sampleRate, 48000.0);
    EXPECT_EQ(info.flags & kVstTransportPlaying, 0);
    // Position and tempo count as valid before the host has sent anything, so a reader gets usable
    // defaults from the first block.
    EXPECT_NE(info.flags & kVstPpqPosValid, 0);
    EXPECT_NE(info.flags & kVstTempoValid, 0);
}

TEST(HostTransport, PositionsCountQuarterNotes)
{
    struct Case
    {
        const char* what;
        double bar, barBeat, beatsPerBar, beatUnit;
        double quarters, barStart;
    };
    // Bars and beats count from zero, and a beat lasts 4 / beatUnit quarters. The position is (bar
    // * beatsPerBar + barBeat) * 4 / beatUnit, and the bar's start is the same without barBeat. In
    // 6/8, bar 1 beat 3 gives (6 + 3) * 0.5 = 4.5, with the bar starting at 3.0.
    const Case cases[] = {
        {"4/4, bar 2 beat 1.5", 2, 1.5, 4, 4, 9.5, 8.0},
        {"6/8, bar 1 beat 3", 1, 3, 6, 8, 4.5, 3.0},
        {"3/2, bar 1 beat 0", 1, 0, 3, 2, 6.0, 6.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostTransport transport(44100.0);
        PositionUpdate update;
        update.bar = c.bar;
        update.barBeat = c.barBeat;
        update.beatsPerBar = c.beatsPerBar;
        update.beatUnit = c.beatUnit;
        update.speed = 1.0;
        transport.Apply(update);
        EXPECT_DOUBLE_EQ(transport.TimeInfo().ppqPos, c.quarters);
        EXPECT_DOUBLE_EQ(transport.TimeInfo().barStartPos, c.barStart);
        EXPECT_NE(transport.TimeInfo().flags & kVstTransportPlaying, 0);
        EXPECT_NE(transport.TimeInfo().flags & kVstBarsValid, 0);
    }
}

TEST(HostTransport, RunsOnAtTheTempoWhilePlayingAndStandsWhileStopped)
{
    // No meter is sent here, so the bar start expected below rests on the initial 4/4: from 3.5
    // the position runs to 5.0, past the bar line at 4.0. The frame counts on by the block's
    // length, 1000 + 48000.
    HostTransport transport(48000.0);
    PositionUpdate play;
    play.beatsPerMinute = 90.0;
    play.speed = 1.0;
    play.bar = 0.0;
    play.barBeat = 3.5;
    play.frame = 1000.0;
    transport.Apply(play);
    transport.Advance(48000); // one second at 90: one and a half quarters, into the next bar
    EXPECT_DOUBLE_EQ(transport.TimeInfo().ppqPos, 5.0);
    EXPECT_DOUBLE_EQ(transport.TimeInfo().barStartPos, 4.0);
    EXPECT_DOUBLE_EQ(transport.TimeInfo().samplePos, 49000.0);
    EXPECT_EQ(transport.TimeInfo().tempo, 90.0);

    // Only the speed is set, so the position reached so far must survive the update, and the
    // second Advance must add nothing to it.
    PositionUpdate stop;
    stop.speed = 0.0;
    transport.Apply(stop);
    transport.Advance(48000);
    EXPECT_DOUBLE_EQ(transport.TimeInfo().ppqPos, 5.0);
    EXPECT_EQ(transport.TimeInfo().flags & kVstTransportPlaying, 0);
}

TEST(HostTransport, MeaninglessValuesAreLeftOut)
{
    HostTransport transport(48000.0);
    PositionUpdate update;
    // Each bad field is dropped on its own: the tempo, meter and stopped state keep their initial
    // values, while the valid barBeat in the same update still moves the position to 2.0.
    update.beatsPerMinute = 0.0;
    update.beatUnit = -4.0;
    update.beatsPerBar = std::numeric_limits<double>::quiet_NaN();
    update.speed = std::numeric_limits<double>::infinity();
    update.barBeat = 2.0;
    transport.Apply(update);
    EXPECT_EQ(transport.TimeInfo().tempo, 120.0);
    EXPECT_EQ(transport.TimeInfo().timeSigNumerator, 4);
    EXPECT_EQ(transport.TimeInfo().timeSigDenominator, 4);
    EXPECT_EQ(transport.TimeInfo().flags & kVstTransportPlaying, 0);
    EXPECT_DOUBLE_EQ(transport.TimeInfo().ppqPos, 2.0);
}

} // namespace
} // namespace lv2_test
