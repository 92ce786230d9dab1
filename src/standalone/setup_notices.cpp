#include "standalone/setup_notices.h"

namespace orx
{
namespace
{

constexpr const char* kJack = "JACK";

std::string savedDevice(const std::string& type, const std::string& output)
{
    return "The saved audio device \"" + output + "\" (" + type + ") could not be opened";
}

std::string withError(std::string text, const std::string& error)
{
    return error.empty() ? text + "." : text + ": " + error;
}

} // namespace

std::string nothingChosenNotice()
{
    return "No audio device has been chosen yet. Choose where the sound goes: JACK or ALSA and one of its "
           "outputs, or Offline to try the program without sound.";
}

std::string playingOfflineNotice()
{
    return "Offline plays: the program runs without sound, as no audio device opened by itself. To hear it, choose "
           "JACK or ALSA and one of its outputs.";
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

std::string savedOutputMissingNotice(const std::string& type, const std::string& output)
{
    std::string text = savedDevice(type, output) + ": " + type + " offers no such output now.";
    if (type == kJack)
        text += " Is the JACK server running?";
    return text;
}

std::string savedOutputFailedNotice(const std::string& type, const std::string& output, const std::string& error)
{
    return withError(savedDevice(type, output), error);
}

std::string noOutputOfferedNotice(const std::string& type)
{
    if (type == kJack)
        return "JACK offers no output: is the JACK server running? Start JACK, then open this dialog again, or "
               "choose another audio device.";
    return type + " offers no output on this computer. Choose another audio device.";
}

std::string outputFailedNotice(const std::string& type, const std::string& output, const std::string& error)
{
    return withError("The output \"" + output + "\" (" + type + ") could not be opened", error);
}

} // namespace orx
