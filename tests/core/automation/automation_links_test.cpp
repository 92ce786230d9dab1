// Host parameters linked to control values, and gestures passed to the delegate.
#include "core/automation_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using Voltarium::AutomationHandler;
using Voltarium::VarInputDesc;

constexpr auto kNone = AutomationHandler::kNoParameter;
// Compared with the whole of stderr, newline included, so a second message or a changed word fails
// the test.
const std::string kTwoLinks = "AutomationHandler::AddLink: ERROR - Two automation parameters on the same pointer\n";

// Writes each call down as text, so that one comparison of the log checks order, index and value
// together. std::to_string prints six decimals, hence "0.500000" in the expected lines.
class LoggingDelegate : public AutomationHandler::Delegate
{
public:
    void BeginParameterChange(std::uint64_t index) override { log.push_back("begin " + std::to_string(index)); }
    void EndParameterChange(std::uint64_t index) override { log.push_back("end " + std::to_string(index)); }
    void ParameterChanged(std::uint64_t index, double value) override
    {
        log.push_back("changed " + std::to_string(index) + " " + std::to_string(value));
    }

    std::vector<std::string> log;
};

// Two controls as a module holds them: a square-law knob 0..10 and a three-step selector.
struct Controls
{
    Controls()
    {
        knob.controlKind = Voltarium::kControlSquareLawKnob;
        knob.minimum = 0.0f;
        knob.maximum = 10.0f;
        selector.controlKind = Voltarium::kControlSelector;
        selector.valueList = {0.0f, 1.0f, 2.0f};
    }
    VarInputDesc knob, selector;
};

} // namespace

TEST(AutomationLinks, HostWritesAndReadsGoThroughTheLinkedRange)
{
    Controls c;
    AutomationHandler handler;
    handler.AddLink(3, &c.knob.value, &c.knob);
    handler.AddLink(5, &c.selector.value, &c.selector);
    // The count is the highest linked index plus one, not the two links made.
    EXPECT_EQ(handler.GetNumLinks(), 6u);

    handler.SetParameter(3, 0.5f);
    // Square law over 0..10: 10 x 0.5^2 = 2.5, and back sqrt(2.5 / 10) = 0.5.
    EXPECT_EQ(c.knob.value, 2.5f);
    EXPECT_EQ(handler.GetParameter(3), 0.5f);
    c.knob.value = 12.0f; // a value outside its range reads back clamped
    EXPECT_EQ(handler.GetParameter(3), 1.0f);

    handler.SetParameter(5, 0.5f);
    // Three entries: floor(0.5 x 3) = 1 picks the middle one. At 1.0 the product is 3, past the
    // end, and the last entry is taken.
    EXPECT_EQ(c.selector.value, 1.0f);
    handler.SetParameter(5, 1.0f);
    EXPECT_EQ(c.selector.value, 2.0f);
    EXPECT_EQ(handler.GetParameter(5), 1.0f);

    // Unlinked indexes, inside and past the table, read 0 and ignore writes.
    for (std::uint64_t index : {std::uint64_t{0}, std::uint64_t{4}, std::uint64_t{33}, kNone})
    {
        // 0 and 4 are gaps between the links, 33 lies past the six entries, and kNone is the
        // largest 64-bit index.
        handler.SetParameter(index, 0.7f);
        EXPECT_EQ(handler.GetParameter(index), 0.0f) << index;
    }
    // Still the 12 stored directly above: reading clamps what the host sees and leaves the
    // control's value alone.
    EXPECT_EQ(c.knob.value, 12.0f);
    EXPECT_EQ(c.selector.value, 2.0f);
}

TEST(AutomationLinks, ParameterIndexFollowsRelinkingAndUnlinking)
{
    Controls c;
    float other = 0.0f;
    AutomationHandler handler;
    handler.AddLink(0, &c.knob.value, &c.knob);
    EXPECT_EQ(handler.GetParameterIndex(&c.knob.value), 0u);
    EXPECT_EQ(handler.GetParameterIndex(nullptr), kNone);
    EXPECT_EQ(handler.GetParameterIndex(&other), kNone);

    handler.AddLink(0, &other, nullptr); // relink: the old value is no longer linked
    EXPECT_EQ(handler.GetParameterIndex(&c.knob.value), kNone);
    EXPECT_EQ(handler.GetParameterIndex(&other), 0u);
    handler.SetParameter(0, 0.3f);
    // Without a description the host value is multiplied by 10. 0.3 has no exact binary form, so
    // this comparison allows for rounding where the others are exact.
    EXPECT_FLOAT_EQ(other, 3.0f);

    handler.AddLink(0, nullptr, nullptr); // unlink
    EXPECT_EQ(handler.GetParameterIndex(&other), kNone);
    EXPECT_EQ(handler.GetParameter(0), 0.0f);
    EXPECT_EQ(handler.GetLink(0).value, nullptr);

    // Relinking an index to its own value is no double link.
    CaptureStderr();
    // `other` lost its link at index 0 above, so the first call must be silent too; the second
    // repeats the same pair.
    handler.AddLink(1, &other, nullptr);
    handler.AddLink(1, &other, nullptr);
    EXPECT_EQ(GetCapturedStderr(), "");

    CaptureStderr();
    handler.AddLink(kNone, &other, nullptr);
    EXPECT_EQ(GetCapturedStderr(), "AutomationHandler::AddLink: parameter index 18446744073709551615 out of range\n");
    // The refused call leaves the link at index 1 as it was.
    EXPECT_EQ(handler.GetParameterIndex(&other), 1u);
}

TEST(AutomationLinks, TwoParametersOnOneValueReportAndBothStillWrite)
{
    Controls c;
    AutomationHandler handler;
    handler.AddLink(2, &c.knob.value, &c.knob);
    // googletest allows one stderr capture at a time, so each one must be fetched before the next
    // begins.
    CaptureStderr();
    handler.AddLink(7, &c.knob.value, &c.knob);
    EXPECT_EQ(GetCapturedStderr(), kTwoLinks);
    // The lookup from value to index names the newer link, while index 2 goes on writing to the
    // same value.
    EXPECT_EQ(handler.GetParameterIndex(&c.knob.value), 7u);

    handler.SetParameter(2, 1.0f);
    EXPECT_EQ(c.knob.value, 10.0f);
    handler.SetParameter(7, 0.5f);
    EXPECT_EQ(c.knob.value, 2.5f);

    // Moving the older parameter elsewhere leaves the value found through the newer one.
    float elsewhere = 0.0f;
    handler.AddLink(2, &elsewhere, nullptr);
    // Removing the older link must not erase the lookup entry, which by now belongs to index 7.
    EXPECT_EQ(handler.GetParameterIndex(&c.knob.value), 7u);
    // With the newer link gone as well, nothing links the value.
    handler.AddLink(7, nullptr, nullptr);
    EXPECT_EQ(handler.GetParameterIndex(&c.knob.value), kNone);
}

TEST(AutomationLinks, GesturesReachTheDelegateInOrderWithHostValues)
{
    Controls c;
    AutomationHandler handler;
    handler.AddLink(4, &c.knob.value, &c.knob);
    handler.AddLink(9, &c.selector.value, &c.selector);
    float unlinked = 0.0f;

    // Without a delegate nothing happens.
    handler.ReportBeginChange(&c.knob.value);
    // These calls pass if they do not crash; the delegate set afterwards starts with an empty log,
    // so nothing may be held back and delivered late.
    handler.ReportValueChanged(&c.knob.value, 2.5f);

    LoggingDelegate delegate;
    handler.SetDelegate(&delegate);
    EXPECT_EQ(handler.GetDelegate(), &delegate);
    handler.ReportBeginChange(&c.knob.value);
    // Reports carry control units and the delegate gets host values: sqrt(2.5 / 10) = 0.5, then
    // sqrt(10 / 10) = 1.
    handler.ReportValueChanged(&c.knob.value, 2.5f);
    handler.ReportValueChanged(&c.knob.value, 10.0f);
    handler.ReportEndChange(&c.knob.value);
    // A value with no link leaves no line in the log, for the gesture or for the change.
    handler.ReportBeginChange(&unlinked);
    handler.ReportValueChanged(&unlinked, 1.0f);
    handler.ReportEndChange(&unlinked);
    // A change outside a begin and end pair is still passed on. The selector's 1.0 is the middle
    // of three entries, so the host gets 0.5.
    handler.ReportValueChanged(&c.selector.value, 1.0f);

    EXPECT_EQ(delegate.log, (std::vector<std::string>{"begin 4", "changed 4 0.500000", "changed 4 1.000000", "end 4",
                                                      "changed 9 0.500000"}));
}
