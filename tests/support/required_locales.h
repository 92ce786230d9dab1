#pragma once

// A test that needs a locale the machine may lack (one it makes with localedef, or C.UTF-8) skips without it where
// a developer runs it; the test command (scripts/test) installs what makes them and exports
// VOLTARIUM_REQUIRE_TEST_LOCALES=1, so that there a missing locale fails the test instead of hiding it.

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace kx4::testing
{

/** Whether a missing test locale is a failure rather than a reason to skip. */
inline bool TestLocalesRequired()
{
    const char* required = std::getenv("VOLTARIUM_REQUIRE_TEST_LOCALES");
    return required != nullptr && std::strcmp(required, "1") == 0;
}

} // namespace kx4::testing

/** Ends the test, skipped or failed as above, when `whyNot` (what is missing) is not empty. */
#define KX4_REQUIRE_TEST_LOCALE(whyNot)                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        const std::string kx4WhyNot_ = (whyNot);                                                                       \
        if (!kx4WhyNot_.empty())                                                                                       \
        {                                                                                                              \
            if (kx4::testing::TestLocalesRequired())                                                                   \
                GTEST_FAIL() << kx4WhyNot_ << " (VOLTARIUM_REQUIRE_TEST_LOCALES=1)";                                   \
            GTEST_SKIP() << kx4WhyNot_;                                                                                \
        }                                                                                                              \
    } while (false)
