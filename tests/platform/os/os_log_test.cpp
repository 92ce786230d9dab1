// Log lines name the function they come from and keep fixed texts byte for byte; real-time lines go to the sink.

#include "platform/os/os_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using kx4::os::CallerName;

namespace
{

// A reporting helper names the function that called it, as the mouse handlers' guards do.
void ReportFor(const char* text, const std::source_location& caller = std::source_location::current())
{
    // The default argument is evaluated where `ReportFor` is called, so `caller` is the calling
    // function. The text goes through "%s", so a percent sign in it is not read as a format.
    kx4::os::LogFrom(caller.function_name(), "%s", text);
}

// Each member yields a differently shaped signature. The struct sits in an unnamed namespace,
// which the expected names leave out.
struct Rack
{
    std::string Name() const { return std::source_location::current().function_name(); }
    std::string FromLambda() const
    {
        // Inside the lambda the location names the lambda's own call operator; the expected name
        // is that of the enclosing member.
        return [] { return std::string(std::source_location::current().function_name()); }();
    }
    template <typename T>
    std::string Templated(T) const
    {
        // For a template the compiler may add the template arguments to the signature, and these
        // must go as well.
        return std::source_location::current().function_name();
    }
    void Report(int index) const { ORX_LOG("no row %d", index); }
    void mouseDown() const { ReportFor("unknown error"); }
};

std::string FreeFunction()
{
    return std::source_location::current().function_name();
}

} // namespace

TEST(CallerName, NamesTheCallingFunction)
{
    const Rack rack;
    EXPECT_EQ(CallerName(rack.Name()).View(), "Rack::Name");
    EXPECT_EQ(CallerName(rack.FromLambda()).View(), "Rack::FromLambda");
    EXPECT_EQ(CallerName(rack.Templated(2.5)).View(), "Rack::Templated");
    EXPECT_EQ(CallerName(FreeFunction()).View(), "FreeFunction");
}

TEST(CallerName, ReadsSignaturesAsTheCompilerWritesThem)
{
    struct Case
    {
        const char* signature;
        const char* name;
    };
    // Return type, parameters, template arguments and outer namespaces are dropped, and the last
    // qualifier and the function name stay. In the `Grid` row the spaces and commas inside angle
    // brackets must not split the name. In the operator rows `()` and `<` belong to the name and
    // open neither a parameter list nor template arguments.
    const Case cases[] = {
        {"void VoltariumGUI::Jack::mouseDown(const juce::MouseEvent&)", "Jack::mouseDown"},
        {"Voltarium::Synth::Synth(int)", "Synth::Synth"},
        {"const char* orx::{anonymous}::Find(std::string_view)", "orx::Find"},
        {"std::pair<int, int> nd4::Grid<float, 4>::Cell(int) const", "Grid::Cell"},
        {"auto Voltarium::Document::Load()::<lambda(int)>", "Document::Load"},
        {"bool Voltarium::Pin::operator()(int) const", "Pin::operator()"},
        {"bool Voltarium::Pin::operator<(const Voltarium::Pin&) const", "Pin::operator<"},
        {"int main()", "main"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallerName(c.signature).View(), c.name) << c.signature;
}

TEST(CallerName, CutsANameLongerThanItsBuffer)
{
    const std::string longName = "void A::" + std::string(500, 'b') + "()";
    const CallerName name(longName);
    // The name is "A::" and 500 letters, cut to fit. Three characters for "A::" and one for the
    // terminator leave the buffer size minus 4 for the letters.
    EXPECT_EQ(name.View(), "A::" + std::string(sizeof(name.text) - 4, 'b'));
}

TEST(Log, OneLineWithTheCallerOrTheTextAsGiven)
{
    testing::internal::CaptureStderr();
    Rack().Report(7);
    kx4::os::LogText("CreateModuleGUI: module type %s does not exist.", "Vco");
    kx4::os::LogText("Antilog%d potentiometer can't be bipolar\n", 2);
    // `ORX_LOG` puts the caller's name in front and a newline at the end. `LogText` adds neither,
    // so the second text, which has no newline, runs straight into the third.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Rack::Report: no row 7\n"
                                                      "CreateModuleGUI: module type Vco does not exist."
                                                      "Antilog2 potentiometer can't be bipolar\n");
}

TEST(Log, AHelperReportsUnderItsCallersName)
{
    testing::internal::CaptureStderr();
    Rack().mouseDown();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Rack::mouseDown: unknown error\n");
}

TEST(Log, OutputTextsGoToTheStandardOutputAsGiven)
{
    testing::internal::CaptureStdout();
    // Both streams are captured, so the test also shows that nothing leaks to the error output.
    testing::internal::CaptureStderr();
    kx4::os::LogTextToOutput("No formatter named '%s' was defined.\n", "furlongs");
    kx4::os::LogTextToOutput("ERROR : ContextMenu - Value is not a table");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No formatter named 'furlongs' was defined.\n"
                                                      "ERROR : ContextMenu - Value is not a table");
}

namespace
{

// Collects what the sink receives; the test clears it before installing the sink.
std::string g_sunk;

bool Sink(const char* format, std::va_list arguments) noexcept
{
    // `vsnprintf` cuts a line at 63 characters plus the terminator. The one line sent here has 48,
    // so it arrives whole.
    char line[64];
    std::vsnprintf(line, sizeof(line), format, arguments);
    g_sunk += line;
    return true;
}

} // namespace

TEST(Log, RealTimeLinesGoToTheSinkWhileOneIsInstalled)
{
    g_sunk.clear();
    testing::internal::CaptureStderr();
    kx4::os::SetRealTimeLogSink(&Sink);
    kx4::os::LogTextRealTime("unknown operation type in ProcessOperations: %d\n", 13);
    // Removing the sink sends later lines to stderr again. The first line must be in `g_sunk`
    // only, the second in stderr only.
    kx4::os::SetRealTimeLogSink(nullptr);
    kx4::os::LogTextRealTime("after: %d\n", 1);
    EXPECT_EQ(g_sunk, "unknown operation type in ProcessOperations: 13\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after: 1\n");
}
