/*
 * Checks the effect flag and host parameter count of the build: 38 with VOLTARIUM_EXPECT_EFFECT
 * defined, 34 without.
 */
#include "core/build_variant.h"

#include <gtest/gtest.h>

TEST(BuildVariant, PublishesTheParametersOfItsBuild)
{
#if defined(VOLTARIUM_EXPECT_EFFECT)
    EXPECT_TRUE(Voltarium::IsEffectBuild());
    EXPECT_EQ(Voltarium::GetNumHostParameters(), 38);
#else
    EXPECT_FALSE(Voltarium::IsEffectBuild());
    EXPECT_EQ(Voltarium::GetNumHostParameters(), 34);
#endif
}
