#include <gtest/gtest.h>

#include <cstdlib>

// Every test of this program is a host on a machine without a display, whatever the caller's environment.
int main(int argc, char** argv)
{
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
