// libjack's lines as the program takes them: only a missing server is told as a missing server; a server that
// runs but refuses the program keeps its reason; the lines of a broken connection are left to the program's own
// words; every other line reaches the log as JACK's.

#include "standalone/jack_messages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace jack = orx::jack_messages;

TEST(JackMessages, EachLineIsTakenForWhatItSays)
{
    struct Case
    {
        const char* line;
        jack::LineKind kind;
        // Filled only for serverUnreachable; the other kinds carry an empty reason.
        const char* reason;
    };
    // The first four lines share one beginning, and the error text after "err = " decides: a
    // missing socket or a refused connection means no server, while a denied permission means a
    // server that can't be reached. The second case ends in a newline, which must not spoil the
    // match.
    const Case cases[] = {
        {"Cannot connect to server socket err = No such file or directory", jack::LineKind::noServer, ""},
        // A socket a dead server left behind.
        {"Cannot connect to server socket err = Connection refused\n", jack::LineKind::noServer, ""},
        {"Cannot connect to server socket err = Permission denied", jack::LineKind::serverUnreachable,
         "Permission denied"},
        {"Cannot connect to server socket err = Operation not permitted", jack::LineKind::serverUnreachable,
         "Operation not permitted"},
        {"Cannot connect to server request channel", jack::LineKind::afterFailedConnection, ""},
        {"jack server is not running or cannot be started", jack::LineKind::afterFailedConnection, ""},
        {"JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock",
         jack::LineKind::afterFailedConnection, ""},
        {"Cannot read socket fd = 9 err = Success", jack::LineKind::connectionLost, ""},
        {"CheckRes error", jack::LineKind::connectionLost, ""},
        {"JackSocketClientChannel read fail", jack::LineKind::connectionLost, ""},
        {"Jack server was closed but clients are still allocated, cleanup...", jack::LineKind::connectionLost, ""},
        {"Cleanup client ref = 2", jack::LineKind::connectionLost, ""},
        {"Server is not running", jack::LineKind::connectionLost, ""},
        {"Cannot lock down 107341340 byte memory area (Cannot allocate memory)", jack::LineKind::other, ""},
        {"JackClient::Connect: cannot connect to port", jack::LineKind::other, ""},
        {"", jack::LineKind::other, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const jack::Line line = jack::classify(c.line);
        EXPECT_EQ(line.kind, c.kind);
        // Compared as strings, so the characters count and not the pointers; for a denied
        // permission it is just the part after "err = ".
        EXPECT_EQ(std::string(line.reason), c.reason);
    }
}

// What a start says after libjack's lines of one look at its devices: one line of the program's for a failed
// connection (a missing server, or a refusal with its reason), each other line as JACK's, nothing for a broken
// connection.
TEST(JackMessages, AStartSaysWhatTheLinesMeanOnce)
{
    // The lines go in; missing and reason are the state they leave behind, and said is what has
    // reached stderr by the end, line by line.
    struct Case
    {
        const char* name;
        std::vector<const char*> lines;
        bool missing;
        const char* reason;
        std::vector<std::string> said;
    };
    // One failed connection as libjack tells it: the first line holds the cause, and the four that
    // follow must add nothing to what is said.
    const std::vector<const char*> noServer = {
        "Cannot connect to server socket err = No such file or directory",
        "Cannot connect to server request channel",
        "jack server is not running or cannot be started",
        "JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock",
        "JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock",
    };
    // Only the cause differs from a missing server, so the same four following lines have to stay
    // silent after a refusal too.
    std::vector<const char*> refused = noServer;
    refused[0] = "Cannot connect to server socket err = Permission denied";
    // Two failed attempts within one start, which still have to come out as a single sentence.
    std::vector<const char*> refusedTwice = refused;
    refusedTwice.insert(refusedTwice.end(), refused.begin(), refused.end());
    std::vector<const char*> missingThenRefused = noServer;
    missingThenRefused.insert(missingThenRefused.end(), refused.begin(), refused.end());

    // In "the last failure counts" missing stays true from the first attempt, yet the sentence
    // gives the refusal, so a stored reason goes before a missing server. In "other lines" the
    // text "jack server is not running" comes with no failed connection before it and is printed
    // as JACK's, although classify alone calls it afterFailedConnection: takeErrorLine also
    // depends on the lines that came earlier.
    const Case cases[] = {
        {"no server", noServer, true, "",
         {"No JACK server is running: JACK offers no output until one is started."}},
        {"a refusing server", refusedTwice, false, "Permission denied",
         {"The JACK server cannot be reached (Permission denied): JACK offers no output until it can be."}},
        {"the last failure counts", missingThenRefused, true, "Permission denied",
         {"The JACK server cannot be reached (Permission denied): JACK offers no output until it can be."}},
        {"a lost connection",
         {"Cannot read socket fd = 9 err = Success", "CheckRes error", "JackSocketClientChannel read fail"},
         false,
         "",
         {}},
        {"other lines",
         {"Cannot lock down 107341340 byte memory area (Cannot allocate memory)",
          "jack server is not running or cannot be started"},
         false,
         "",
         {"JACK: Cannot lock down 107341340 byte memory area (Cannot allocate memory)",
          "JACK: jack server is not running or cannot be started"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The state outlives a case, so it is cleared first. Otherwise "a lost connection" would
        // still find missing set and "Permission denied" from the case before it.
        jack::beginStart();
        // Capturing starts before the first line is taken, so it makes no difference whether
        // takeErrorLine or sayServerMissingOnce does the printing.
        testing::internal::CaptureStderr();
        for (const char* line : c.lines)
            jack::takeErrorLine(line);
        // Called twice on purpose: a second sentence would make said one line longer than
        // expected.
        jack::sayServerMissingOnce();
        jack::sayServerMissingOnce();
        const std::string printed = testing::internal::GetCapturedStderr();

        EXPECT_EQ(jack::serverMissing(), c.missing);
        EXPECT_EQ(jack::unreachableReason(), c.reason);
        std::vector<std::string> said;
        // getline drops the line ends, and empty output gives an empty list, which is what the
        // lost connection expects.
        std::istringstream stream(printed);
        for (std::string line; std::getline(stream, line);)
            said.push_back(line);
        EXPECT_EQ(said, c.said) << printed;
    }
    // Leaves no missing server or reason behind for tests that run later in the same process.
    jack::beginStart();
}

} // namespace
