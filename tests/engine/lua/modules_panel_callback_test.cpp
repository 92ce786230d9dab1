// A click on an empty rack place asks the scripts for the modules panel. The click comes from a mouse handler:
// a missing or failing script function is a diagnostic there, never an exception.

#include <string>

#include "engine/lua/lua_api_fixture.h"
#include "gui/rack/rack_system.h"

namespace EngineLuaTest
{

TEST_F(LuaApiTest, TheModulesPanelCallbackPassesTheRow)
{
    ASSERT_EQ(Run("rows = {}\n"
                  "callbacks = {voltariumShowModulesPanel = function(row) rows[#rows + 1] = row end}"),
              "");
    Running().GetRackSystem().NotifyRackClicked(2);
    Running().GetRackSystem().NotifyRackClicked(200000);
    EXPECT_EQ(Eval("table.concat(rows, ',')"), "2,-1");
}

TEST_F(LuaApiTest, AMissingOrFailingModulesPanelCallbackIsReportedNotThrown)
{
    struct Case
    {
        const char* script;
        const char* reported;
    };
    const Case cases[] = {
        {"callbacks = nil", "voltariumShowModulesPanel"},
        {"callbacks = {}", "voltariumShowModulesPanel"},
        {"callbacks = {voltariumShowModulesPanel = 'not a function'}", "voltariumShowModulesPanel"},
        {"callbacks = {voltariumShowModulesPanel = function() error('panel broke') end}", "panel broke"},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Run(c.script), "");
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(Running().GetRackSystem().NotifyRackClicked(1)) << c.script;
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_NE(written.find(c.reported), std::string::npos) << c.script << ": " << written;
        ASSERT_FALSE(written.empty()) << c.script;
        EXPECT_EQ(written.back(), '\n') << c.script;
    }
}

} // namespace EngineLuaTest
