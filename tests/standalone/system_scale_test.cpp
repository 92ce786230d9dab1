// The system's DPI setting as the X resources carry it, and when the program takes it at start.

#include "standalone/system_scale.h"

#include <gtest/gtest.h>

namespace
{

TEST(SystemScale, XftDpiOfTheResourceText)
{
    struct Case
    {
        const char* resources;
        float scale;
    };
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 2.0f},
        {"Xft.antialias:\t1\nXft.hinting:\t1\nXft.dpi:\t144\nXcursor.size:\t24\n", 1.5f},
        {"Xft.dpi: 120", 1.25f},  // no line end, a space
        {"Xft.dpi:\t96.0\r\n", 1.0f},
        {"", 1.0f},
        {"Xcursor.size:\t48\n", 1.0f},
        {"Xft.dpix:\t192\n", 1.0f}, // another name
        {"*Xft.dpi:\t192\n", 1.0f},
        {"Xft.dpi:\tlarge\n", 1.0f},
        {"Xft.dpi:\t192dpi\n", 1.0f},
        {"Xft.dpi:\t0\n", 1.0f},
        {"Xft.dpi:\t-192\n", 1.0f},
        {"Xft.dpi:\t100000\n", 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(orx::xftDpiScale(c.resources), c.scale) << c.resources;
}

TEST(SystemScale, TakenOnlyWhenTheDesktopDoesNotScaleAndAbovePointOneMore)
{
    EXPECT_FLOAT_EQ(orx::startScale(1.0, 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(orx::startScale(1.0, 1.25f), 1.25f);
    EXPECT_FLOAT_EQ(orx::startScale(1.0, 1.1f), 1.0f);
    EXPECT_FLOAT_EQ(orx::startScale(1.0, 0.75f), 1.0f);
    EXPECT_FLOAT_EQ(orx::startScale(2.0, 2.0f), 1.0f); // the desktop scales already
}

} // namespace
