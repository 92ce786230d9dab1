/*
 * Builds the sentences shown when nothing can play, each a new string made from fixed words and
 * the arguments alone, with no state kept between calls. The caller chooses the function that fits
 * the situation. Within it the wording may still vary with the family, as JACK gets advice about
 * its server, and with whether a reason or error text is empty. Helpers in the unnamed namespace
 * supply the openings and endings that several notices share.
 */
#include "standalone/setup_notices.h"

namespace orx
{
namespace
{

// Family names are compared with this exactly, case included; a type spelled otherwise gets the
// general wording.
constexpr const char* kJack = "JACK";

// Ends without punctuation, because the callers go on with a colon and the cause, or let withError
// close the sentence.
std::string savedDevice(const std::string& type, const std::string& output)
{
    return "The saved audio device \"" + output + "\" (" + type + ") could not be opened";
}

// An empty error closes the sentence with a full stop. Otherwise the error follows a colon and
// keeps its own ending: "X" with "busy" gives "X: busy".
std::string withError(std::string text, const std::string& error)
{
    return error.empty() ? text + "." : text + ": " + error;
}

/** A server runs, but the system refused the program the connection. */
std::string serverRefused(const std::string& reason)
{
    // Begins with the verb, so the caller supplies the server as subject, and ends with a full
    // stop, so further text must start with a space.
    return "runs but refuses the connection (" + reason + ").";
}

constexpr const char* kWhyJackWaits =
    "A JACK program that was killed while it started can leave JACK waiting like this until the computer restarts.";

} // namespace

std::string nothingChosenNotice()
{
    return "No audio device has been chosen yet. Choose where the sound goes: JACK or ALSA and one of its "
           "outputs, or Offline to try the program without sound.";
}

std::string playingOfflineNotice()
{
    return "Offline plays: the program runs without sound, as no audio device opened by itself. To hear it, choose "
           "JACK or ALSA and one of its outputs; Close keeps Offline.";
}

std::string offlineWhileOutputOfferedNotice(const std::vector<std::string>& families)
{
    std::string offered;
    // The joining word goes before each name but the first, so JACK and ALSA give "JACK and ALSA".
    // An empty list would leave the sentence without its subject.
    for (const std::string& family : families)
        offered += (offered.empty() ? "" : " and ") + family;
    // The verb agrees with the number of families: one "offers", two "offer".
    return "Offline is saved, so the program plays without sound, though " + offered +
           (families.size() > 1 ? " offer" : " offers") + " an output now. To hear it, choose it below; to stay "
           "silent, close this dialog.";
}

std::string noOutputSavedNotice(const std::string& type)
{
    std::string text = "No output of " + type + " was saved. Choose the audio device and its output below.";
    if (type == kJack)
        text += " JACK offers outputs only while the JACK server is running.";
    return text;
}

std::string savedFamilyMissingNotice(const std::string& type, const std::string& output)
{
    return savedDevice(type, output) + ": there is no " + type + " on this computer.";
}

std::string savedOutputMissingNotice(const std::string& type, const std::string& output,
                                     const std::string& unreachable)
{
    std::string text = savedDevice(type, output) + ": " + type + " offers no such output now.";
    // An empty reason leaves open whether a server runs, so the text asks; a given reason means
    // one answered with a refusal, so the text states it.
    if (type == kJack)
        text += unreachable.empty() ? " Is the JACK server running?" : " The JACK server " + serverRefused(unreachable);
    return text;
}

std::string savedOutputFailedNotice(const std::string& type, const std::string& output, const std::string& error)
{
    return withError(savedDevice(type, output), error);
}

std::string noOutputOfferedNotice(const std::string& type, const std::string& unreachable)
{
    // The refusal is tested first, as the next test takes the JACK cases that remain. For other
    // families the reason is ignored.
    if (type == kJack && !unreachable.empty())
        return "JACK offers no output: its server " + serverRefused(unreachable) +
               " Make it reachable for this user, then open this dialog again, or choose another audio device.";
    if (type == kJack)
        return "JACK offers no output: is the JACK server running? Start JACK, then open this dialog again, or "
               "choose another audio device.";
    return type + " offers no output on this computer. Choose another audio device.";
}

std::string savedJackNotAnsweringNotice(const std::string& output)
{
    return savedDevice(kJack, output) + ": JACK does not answer. " + kWhyJackWaits;
}

std::string jackNotAnsweringNotice()
{
    // The explicit std::string starts the chain, because two plain character pointers cannot be
    // joined with +.
    return std::string("JACK offers no output: it does not answer. ") + kWhyJackWaits +
           " Choose another audio device, or start the program again once JACK answers.";
}

std::string outputFailedNotice(const std::string& type, const std::string& output, const std::string& error)
{
    return withError("The output \"" + output + "\" (" + type + ") could not be opened", error);
}

std::string deviceStoppedNotice(const std::string& type, const std::string& output)
{
    // The output's name is left out for JACK, since the whole server has gone and not one output.
    if (type == kJack)
        return "The JACK server stopped, so nothing plays. Start it again, then choose JACK below, or choose "
               "another audio device.";
    return "The audio device \"" + output + "\" (" + type + ") stopped, so nothing plays. Choose it below once it "
           "is back, or choose another audio device.";
}

std::string deviceStoppedLine(const std::string& type, const std::string& output)
{
    if (type == kJack)
        return "The JACK server stopped, so nothing plays: start it again, then choose JACK in the Setup dialog.";
    return "The audio device \"" + output + "\" (" + type + ") stopped, so nothing plays: choose it again in the "
           "Setup dialog once it is back.";
}

} // namespace orx
