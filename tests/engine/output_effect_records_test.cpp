// The output effects' saved settings in a patch's "effects" entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/module.h"
#include "engine/output_effect_records.h"
#include "support/module_rig.h"

using Voltarium::LoadMessage;
using Voltarium::OutputEffectRecords;

namespace
{

orx::Llon Parse(const char* text)
{
    return orx::Llon::Deserialize(text);
}

/** The effect record that patches save: ("Module", type, version, id, name, CV values, attenuators, ...). */
std::string Record(const char* type, const char* id, const char* cv = "{inWet={7}}")
{
    // The id goes in without quotes so that it is parsed as a number. Counting from 0, the CV
    // values land at index 5, where the test below reads them.
    return std::string("{\"Module\",\"") + type + "\",1," + id + ",\"\"," + cv + ",{},{},\"\"}";
}

} // namespace

TEST(OutputEffectRecords, PickTheRecordOfEachIdAndReportMismatches)
{
    // The different inWet values, 1 and 2, tell which delay record was picked. The second id
    // carries a fraction that must be cut off: rounding 90000000.75 would give 90000001, the id
    // used for the reverb.
    const std::string delayA = Record("OutputEffectDelay", "90000000", "{inWet={1}}");
    const std::string delayB = Record("OutputEffectDelay", "90000000.75", "{inWet={2}}");
    const std::string reverb = Record("OutputEffectReverb", "90000001");
    struct Case
    {
        const char* name;
        std::string effects;
        const char* delayWet; // the picked delay record's first CV value, or null for none
        bool reverb;
        std::string err;
        std::size_t messages;
    };
    // A record counts only when id and type agree; a mismatch leaves the pointer null and prints a
    // line, but adds no load message. Records with other ids or too few fields are passed over
    // silently. Items that are no tables print one line each, with their position counted from 0,
    // yet together add a single load message, and the valid delay between them is still found.
    const Case cases[] = {
        {"no effects", "nil", nullptr, false, "", 0},
        {"a number instead of a table", "4", nullptr, false, "", 0},
        {"both", "{" + delayA + "," + reverb + "}", "1", true, "", 0},
        {"the later delay wins", "{" + delayA + "," + delayB + "}", "2", false, "", 0},
        {"reverb under the delay's id", "{" + Record("OutputEffectReverb", "90000000") + "}", nullptr, false,
         "Document::CreateInputOutputPaths: expected effect 0 to be a delay, got OutputEffectReverb\n", 0},
        {"delay under the reverb's id", "{" + Record("OutputEffectDelay", "90000001") + "}", nullptr, false,
         "Document::CreateInputOutputPaths: expected effect 1 to be a reverb, got OutputEffectDelay\n", 0},
        {"other ids and short records", "{" + Record("OutputEffectDelay", "5") + ",{},{\"Module\"}}", nullptr, false,
         "", 0},
        {"items that are no tables", "{1,\"x\"," + delayA + ",true}", "1", false,
         "Document::CreateInputOutputPaths: effect record 0 is not a table.\n"
         "Document::CreateInputOutputPaths: effect record 1 is not a table.\n"
         "Document::CreateInputOutputPaths: effect record 3 is not a table.\n",
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const orx::Llon effects = Parse(c.effects.c_str());
        std::vector<LoadMessage> messages;
        testing::internal::CaptureStderr();
        const OutputEffectRecords records = OutputEffectRecords::Find(effects, messages);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        // A null delayWet stands for no delay record. It has to be handled apart, since std::stod
        // cannot take a null pointer.
        if (c.delayWet == nullptr)
        {
            EXPECT_EQ(records.delay, nullptr);
        }
        else
        {
            ASSERT_NE(records.delay, nullptr);
            // Index 5 is the CV table; inWet={2} parses as a table whose first item is the number
            // 2.
            EXPECT_EQ(records.delay->array[5].keys.at("inWet").array[0].number, std::stod(c.delayWet));
        }
        EXPECT_EQ(records.reverb != nullptr, c.reverb);
        ASSERT_EQ(messages.size(), c.messages);
        for (const LoadMessage& message : messages)
        {
            EXPECT_EQ(message.code, 4);
            EXPECT_EQ(message.text, "Error(s) in patch data.");
            EXPECT_TRUE(message.IsWarning());
        }
    }
}

TEST(OutputEffectRecords, ApplyValuesOrKeepDefaultsWithAWarning)
{
    VoltariumTest::ModuleRig rig;
    Voltarium::Module& delay = rig.Create("OutputEffectDelay");
    // The default is read before anything is applied, because it is needed later both to reset the
    // input and to check that bad records leave it alone.
    const float defaultWet = delay.GetInputValue("inWet");

    std::vector<LoadMessage> messages;
    Voltarium::ApplyOutputEffectRecord(delay, Parse(Record("OutputEffectDelay", "90000000", "{inWet={7}}").c_str()),
                                       messages);
    EXPECT_EQ(delay.GetInputValue("inWet"), 7.0f);
    EXPECT_TRUE(messages.empty());

    // The good record left 7 in the input. Without this reset, a bad record that changes nothing
    // would still fail the comparison with the default.
    delay.SetInputValue("inWet", defaultWet);
    // The three texts break the values at different depths: a string where the input's table
    // belongs, a string inside that table, and a number in place of the whole CV table.
    for (const char* bad : {"{inWet=\"loud\"}", "{inWet={\"x\"}}", "5"})
    {
        SCOPED_TRACE(bad);
        // Messages are appended to the list, so it is emptied for each case to let the count of 1
        // below refer to this record alone.
        messages.clear();
        testing::internal::CaptureStderr();
        Voltarium::ApplyOutputEffectRecord(delay, Parse(Record("OutputEffectDelay", "90000000", bad).c_str()),
                                           messages);
        // Only the fixed part of the error line is compared, so whatever else is printed around it
        // may differ between the three cases.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("saved values of OutputEffectDelay not applied"),
                  std::string::npos);
        EXPECT_EQ(delay.GetInputValue("inWet"), defaultWet);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].code, 7);
        EXPECT_EQ(messages[0].text, "Some modules may not have been loaded properly.");
    }
}

TEST(LoadMessages, CodesSortIntoErrorsWarningsAndNotices)
{
    struct Case
    {
        std::vector<std::int32_t> codes;
        bool errors, warnings;
    };
    // Code 10 alone raises neither flag, so in {4, 10} the warning comes from 4. Codes 3 and 9
    // raise nothing either, which shows that the classes are not plain number ranges: 2 and 8
    // together give both an error and a warning. An empty list has neither.
    const Case cases[] = {
        {{}, false, false}, {{4, 10}, false, true}, {{10}, false, false},
        {{0}, true, false}, {{2, 8}, true, true},   {{3, 9}, false, false},
    };
    for (const Case& c : cases)
    {
        std::vector<LoadMessage> messages;
        for (std::int32_t code : c.codes)
            messages.push_back({code, "x"});
        EXPECT_EQ(Voltarium::HasErrors(messages), c.errors) << testing::PrintToString(c.codes);
        EXPECT_EQ(Voltarium::HasWarnings(messages), c.warnings) << testing::PrintToString(c.codes);
    }
}
