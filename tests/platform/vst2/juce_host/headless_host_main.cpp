#include <gtest/gtest.h>

#include <cstdlib>

#include "headless_display.h"

// Every test of this program is a host on a machine without a display, whatever the caller's environment. DISPLAY
// names a display that no server offers rather than being unset: without it, JUCE falls back to ":0.0", which
// another program on the machine may be serving.
int main(int argc, char** argv)
{
    setenv("DISPLAY", kx4::vst2::testing::kDisplayNobodyServes, 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
