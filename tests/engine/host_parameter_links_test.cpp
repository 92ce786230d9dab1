// Host parameters linked to the row-0 modules, and the check of the automation lists they declare.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/automation_handler.h"
#include "core/module.h"
#include "engine/host_parameter_links.h"
#include "engine/host_parameter_map.h"
#include "engine/support/expected_fixed_path.h"
#include "support/module_rig.h"

namespace
{

// Covers two halves of joining host parameters to modules: the report on a module's declared
// automation list, and the links from host indexes to module inputs. CheckOutput turns what the
// check writes to the error stream into a string, so the first test can compare whole messages.
// The second test runs the build's own linking steps on fresh modules with one shared handler,
// then compares the handler's links with a separate table of expectations.
std::string CheckOutput(const Voltarium::Module& module, const std::vector<std::string>& expected)
{
    testing::internal::CaptureStderr();
    Voltarium::CheckAutomationList(module, expected);
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(AutomationList, DifferencesAreReportedAndNothingStops)
{
    VoltariumTest::ModuleRig rig;
    Voltarium::Module& macros = rig.Create("Macros4Small");
    Voltarium::Module& noList = rig.Create("MasterMidiToCV");
    const std::vector<std::string> empty;
    Voltarium::Module& emptyList = rig.Create("Macros4Small");
    // Replaces the four-entry list with an empty one, a different case from having no list: the
    // first reports "got 0", the second "no list defined".
    emptyList.SetAutomationList(&empty);

    EXPECT_EQ(CheckOutput(macros, {"inValue1", "inValue2", "inValue3", "inValue4"}), "");
    EXPECT_EQ(CheckOutput(macros, {"inValue1", "inValue2", "inValue3"}),
              "Error in Macros4Small automation list: expected 3 entries, but got 4. Check the list passed to "
              "SetAutomationList in the module's FillIO call.\n");
    // Entries count from zero, so the second and fourth names are entries 1 and 3. Both are
    // reported, in list order: the check goes on after the first mismatch.
    EXPECT_EQ(CheckOutput(macros, {"inValue1", "inValueX", "inValue3", "inValueY"}),
              "Error in Macros4Small automation list: entry 1 should be inValueX, but got inValue2. Check the list "
              "passed to SetAutomationList in the module's FillIO call.\n"
              "Error in Macros4Small automation list: entry 3 should be inValueY, but got inValue4. Check the list "
              "passed to SetAutomationList in the module's FillIO call.\n");
    EXPECT_EQ(CheckOutput(emptyList, {"inValue1"}),
              "Error in Macros4Small automation list: expected 1 entries, but got 0. You probably forgot to call "
              "SetAutomationList in the module's FillIO function.\n");
    // A module without any list is reported like the others; the program goes on.
    EXPECT_EQ(CheckOutput(noList, {"inTempo"}),
              "Error in MasterMidiToCV automation list: no list defined. You probably forgot to call "
              "SetAutomationList in the module's FillIO function.\n");
}

TEST(HostParameterMap, EachBuildLinksItsIndexesToTheNamedInputs)
{
#if defined(VOLTARIUM_EXPECT_EFFECT)
    const std::vector<std::uint64_t> unlinked{5, 20, 21, 26, 37};
#else
    const std::vector<std::uint64_t> unlinked{16, 17, 22, 33};
#endif
    const std::vector<EngineTest::ExpectedLink> expected = EngineTest::ExpectedHostLinks();
    VoltariumTest::ModuleRig rig;
    Voltarium::AutomationHandler handler;
    std::size_t links = 0;
    std::vector<Voltarium::Module*> modules;
    testing::internal::CaptureStderr();
    for (const Voltarium::HostParameterStep& step : Voltarium::GetHostParameterSteps())
    {
        Voltarium::Module& module = rig.Create(step.moduleType);
        modules.push_back(&module);
        Voltarium::LinkHostParameters(handler, module, step);
        links += step.links.size();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every row-0 module declares the expected list";
    // The loop below visits only expected links, so an extra one would go unnoticed without this
    // count.
    EXPECT_EQ(links, expected.size());

    for (const EngineTest::ExpectedLink& e : expected)
    {
        SCOPED_TRACE(testing::Message() << e.type << " " << e.input << " at " << e.index);
        Voltarium::Module* module = nullptr;
        // The search runs to the end and the last match wins, so it relies on no two steps
        // creating the same module type.
        for (Voltarium::Module* m : modules)
            if (m->GetTypeName() == e.type)
                module = m;
        ASSERT_NE(module, nullptr);
        const Voltarium::AutomationHandler::AutomationLink link = handler.GetLink(e.index);
        EXPECT_EQ(link.value, module->GetCVInputValuePointer(e.input));
        EXPECT_EQ(link.range, module->GetVarInputDesc(e.input));
        // Two null pointers would also pass the comparison of values above.
        EXPECT_NE(link.value, nullptr);
    }
    // Asking for an index without a link is allowed and answers a null value.
    for (std::uint64_t index : unlinked)
        EXPECT_EQ(handler.GetLink(index).value, nullptr) << index;
}
