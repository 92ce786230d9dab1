// A script's parameter edits reach the host's code (the parameter controller, which tells the host) in the host's
// locale, not in the "C" locale of Lua's own functions: at the script's top level and inside Lua's functions that
// call back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "support/decimal_comma_locale.h"
#include "support/locale_names.h"
#include "support/required_locales.h"

using namespace synth_test;
using kx4::testing::DecimalCommaLocale;

namespace
{

/** The fake parameters, noting the thread's locale at each edit and gesture the scripts pass on. */
class LocaleNotingParameters final : public FakeParameters
{
public:
    void SetParameter(std::uint64_t i, float value) override
    {
        seen.push_back("set in " + kx4::testing::ThreadLocale());
        FakeParameters::SetParameter(i, value);
    }
    void BeginParameterChange(std::uint64_t) override { seen.push_back("begin in " + kx4::testing::ThreadLocale()); }
    void EndParameterChange(std::uint64_t) override { seen.push_back("end in " + kx4::testing::ThreadLocale()); }

    std::vector<std::string> seen;
};

using ScriptParameterEdits = ControllerFixture;

TEST_F(ScriptParameterEdits, ReachTheHostInTheHostsLocale)
{
    const DecimalCommaLocale comma;
    KX4_REQUIRE_TEST_LOCALE(comma.WhyNot());
    const kx4::testing::ScopedThreadLocale host(DecimalCommaLocale::kName);
    ASSERT_TRUE(host.IsSet());
    LocaleNotingParameters noting;
    Start("callbacks = {}", noting);

    const std::string edit = "synth.beginParameterChange(0) synth.setParameter(1, 0.5) synth.endParameterChange(0)";
    const std::string inHost = DecimalCommaLocale::kName;
    const std::vector<std::string> expected = {"begin in " + inHost, "set in " + inHost, "end in " + inHost};
    for (const std::string& chunk : {edit, "pcall(function() " + edit + " end)",
                                     "table.sort({2, 1}, function(a, b) " + edit + " return a < b end)"})
    {
        noting.seen.clear();
        const orx::LuaCallResult result =
            orx::RunLuaChunkLocked(controller->GetInstance().LuaState(), controller->GetLuaLock(), chunk);
        EXPECT_FALSE(result.failed) << chunk;
        EXPECT_EQ(noting.seen, expected) << chunk;
    }
    controller.reset();
}

} // namespace
