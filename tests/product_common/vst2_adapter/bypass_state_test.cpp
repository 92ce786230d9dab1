// The host bypass as the host thread and the audio thread move it.

#include "product_common/vst2_adapter/bypass_state.h"

#include <gtest/gtest.h>

namespace
{

// Walks the bypass through its four states from both sides: Request stands for the host and starts
// or reverses a ramp, CompleteRamp stands for the audio thread and ends the ramp it names. The
// first test tries both requests in each state and then a full trip to bypassed and back. The
// second lets a request arrive in the middle of a ramp.
TEST(BypassState, HostRequestsStartRampsThatTheAudioThreadCompletes)
{
    const struct
    {
        BypassState::State from;
        bool on;
        BypassState::State to;
    } cases[] = {
        {BypassState::kOff, true, BypassState::kSwitchingOn},
        {BypassState::kOff, false, BypassState::kOff},
        {BypassState::kSwitchingOn, true, BypassState::kSwitchingOn},
        {BypassState::kSwitchingOn, false, BypassState::kSwitchingOff},
        {BypassState::kBypassed, true, BypassState::kBypassed},
        {BypassState::kBypassed, false, BypassState::kSwitchingOff},
        {BypassState::kSwitchingOff, true, BypassState::kSwitchingOn},
        {BypassState::kSwitchingOff, false, BypassState::kSwitchingOff},
    };
    for (const auto& c : cases)
    {
        BypassState state;
        // Reach `from` the way the two threads do.
        if (c.from != BypassState::kOff)
            state.Request(true);
        // The steps build on each other: kSwitchingOff needs all three, on, completed and off
        // again, while kSwitchingOn stops after the first.
        if (c.from == BypassState::kBypassed || c.from == BypassState::kSwitchingOff)
            state.CompleteRamp(BypassState::kSwitchingOn);
        if (c.from == BypassState::kSwitchingOff)
            state.Request(false);
        ASSERT_EQ(state.Get(), c.from);

        state.Request(c.on);
        EXPECT_EQ(state.Get(), c.to) << c.from << (c.on ? " on" : " off");
    }

    BypassState state;
    state.Request(true);
    state.CompleteRamp(BypassState::kSwitchingOn);
    EXPECT_EQ(state.Get(), BypassState::kBypassed);
    state.Request(false);
    state.CompleteRamp(BypassState::kSwitchingOff);
    EXPECT_EQ(state.Get(), BypassState::kOff);
}

TEST(BypassState, ASwitchDuringARampIsNotLostWhenTheRampEnds)
{
    BypassState state;
    state.Request(true);
    const BypassState::State ran = state.Get(); // the audio thread starts the ramp towards bypassed
    state.Request(false);                       // the host switches back meanwhile
    // The finished ramp is named as kSwitchingOn, but the state is already kSwitchingOff, so this
    // completion changes nothing. The way back still has to run and be completed itself.
    state.CompleteRamp(ran);
    EXPECT_EQ(state.Get(), BypassState::kSwitchingOff);
    state.CompleteRamp(BypassState::kSwitchingOff);
    EXPECT_EQ(state.Get(), BypassState::kOff);
}

} // namespace
