/*
 * Checks modules, the tables through which functions, properties and constants are published to
 * scripts. Each test chains its bindings on a fresh state, where beginModule enters a table,
 * nested ones included, and endModule returns to the one around it. The scripts then read and
 * write the published names, and eval brings the values back to compare. Writes are the main point
 * of difference: a property with a setter passes them on, read-only names raise an error, and
 * other names take them as ordinary fields.
 */
#include <string>
#include <vector>

#include "platform/luaintf/LuaTestSupport.h"

namespace luaintf_test
{
namespace
{

using LuaIntf::LuaBinding;
using ModuleTest = LuaTest;

TEST_F(ModuleTest, NestedModulesPublishFunctionsAndProperties)
{
    // Both lambdas of the property capture this by reference, so a write from the script changes
    // the local and a later read fetches it afresh.
    int level = 3;
    LuaBinding(L)
        .addFunction("twice", [](double x) { return 2 * x; })
        .beginModule("synth")
        .addFunction("add", [](int a, int b) { return a + b; })
        .addProperty(
            "level", [&] { return level; }, [&](int value) { level = value; })
        .addProperty("version", [] { return std::string("1.0"); })
        .beginModule("factory")
        .addFunction("names",
                     [] {
                         return std::vector<std::string>{"Filters", "LFO"};
                     })
        .addFunction("none", [] { return std::vector<std::string>{}; })
        .endModule()
        .endModule();

    EXPECT_EQ(eval<double>("twice(1.25)"), 2.5);
    EXPECT_EQ(eval<int>("synth.add(2, 3)"), 5);
    EXPECT_EQ(eval<std::string>("synth.factory.names()[1]"), "Filters");
    EXPECT_EQ(eval<int>("#synth.factory.names()"), 2);
    // An empty vector must arrive as an empty table and not as nil, or taking its length would
    // fail.
    EXPECT_EQ(eval<std::string>("type(synth.factory.none())"), "table");
    EXPECT_EQ(eval<int>("#synth.factory.none()"), 0);

    EXPECT_EQ(run("synth.level = 7"), "");
    EXPECT_EQ(level, 7);
    EXPECT_EQ(eval<int>("synth.level"), 7);

    // The property was bound with a getter alone, so writing it is an error.
    EXPECT_EQ(run("synth.version = '2.0'"), "property 'version' is read-only");
    EXPECT_EQ(eval<std::string>("synth.version"), "1.0");

    // Names that are not properties stay ordinary fields.
    EXPECT_EQ(run("synth.scratch = 4"), "");
    EXPECT_EQ(eval<int>("synth.scratch"), 4);
}

TEST_F(ModuleTest, ConstantsKeepTheirTypesAndRefuseWrites)
{
    LuaBinding(L)
        .beginModule("look")
        .beginModule("colors")
        .addConstant("tooltipBubbleBackground", 0x181817FFu)
        .endModule()
        .beginModule("sizes")
        .addConstant("textEditorFontPoints", 12.0f)
        .addConstant("scrollbarWidth", 10)
        .endModule()
        .beginModule("fonts")
        .addConstant("textEditor", "Roboto-Droid-Regular.ttf")
        .endModule()
        .endModule();

    // 0x181817FF is 404232191, so the unsigned constant arrives as a plain number with its full
    // value.
    EXPECT_EQ(eval<double>("look.colors.tooltipBubbleBackground"), 404232191.0);
    EXPECT_EQ(eval<double>("look.sizes.textEditorFontPoints"), 12.0);
    EXPECT_EQ(eval<std::string>("look.fonts.textEditor"), "Roboto-Droid-Regular.ttf");

    EXPECT_EQ(run("look.sizes.scrollbarWidth = 12"), "property 'scrollbarWidth' is read-only");
    EXPECT_EQ(eval<int>("look.sizes.scrollbarWidth"), 10);
    // Assigning nil is how Lua removes a field, so it has to be refused like any other write.
    EXPECT_EQ(run("look.colors.tooltipBubbleBackground = nil"), "property 'tooltipBubbleBackground' is read-only");
    EXPECT_EQ(eval<double>("look.colors.tooltipBubbleBackground"), 404232191.0);
}

TEST_F(ModuleTest, BindingAgainReusesExistingTables)
{
    // This table comes from a script and not from a binding; beginModule must adopt it with its
    // contents.
    ASSERT_EQ(run("prepared = { keep = 1 }"), "");
    LuaBinding(L).beginModule("synth").addFunction("first", [] { return 1; }).endModule();
    // Keeps a second reference to the table, so that the comparison below can tell reuse from a
    // new table under the same name.
    ASSERT_EQ(run("saved = synth"), "");
    LuaBinding(L)
        .beginModule("synth")
        .addFunction("second", [] { return 2; })
        .addConstant("kLimit", 8)
        .endModule()
        .beginModule("prepared")
        .addConstant("added", 2)
        .endModule();

    EXPECT_TRUE(eval<bool>("saved == synth"));
    // 1 + 2 + 8: the function from the first binding is still there beside those added by the
    // second.
    EXPECT_EQ(eval<int>("synth.first() + synth.second() + synth.kLimit"), 11);
    EXPECT_EQ(eval<int>("prepared.keep + prepared.added"), 3);
}

} // namespace
} // namespace luaintf_test
