#pragma once

// The words the Setup dialog says at its top, and the terminal says at start, when no sound can play: each tells a
// musician what happened and what to do about it.

#include <string>
#include <vector>

namespace orx
{

/** Nothing chosen yet: a first start, or saved settings that name no audio device. */
std::string nothingChosenNotice();

/** Nothing chosen yet, and the Offline device plays, as no other opened by itself: the dialog's Close takes it. */
std::string playingOfflineNotice();

/** The saved device is Offline, which plays without sound, while the system's `families` (JACK, ALSA; at least
    one) offer an output now. */
std::string offlineWhileOutputOfferedNotice(const std::vector<std::string>& families);

/** Saved settings that name a device family (`type`) but none of its outputs. */
std::string noOutputSavedNotice(const std::string& type);

/** The saved family is not on this computer. */
std::string savedFamilyMissingNotice(const std::string& type, const std::string& output);
/** The saved family offers no output of the saved name now. For JACK, `unreachable` is why a server that runs
    refused the program (empty when none was found). */
std::string savedOutputMissingNotice(const std::string& type, const std::string& output,
                                     const std::string& unreachable = {});
/** The saved output is offered but did not open; `error` is the driver's answer, possibly empty. */
std::string savedOutputFailedNotice(const std::string& type, const std::string& output, const std::string& error);

/** The family just chosen offers no output at all (for JACK: its server is not running, or refused the program
    for the reason `unreachable`). */
std::string noOutputOfferedNotice(const std::string& type, const std::string& unreachable = {});
/** The output just chosen did not open; `error` is the driver's answer, possibly empty. */
/** JACK did not answer the last look for its devices: the saved output could not be looked for. */
std::string savedJackNotAnsweringNotice(const std::string& output);

/** JACK did not answer the last look for its devices, so it offers none. */
std::string jackNotAnsweringNotice();

std::string outputFailedNotice(const std::string& type, const std::string& output, const std::string& error);

/** The device that played stopped by itself (for JACK: its server stopped), so nothing plays. */
std::string deviceStoppedNotice(const std::string& type, const std::string& output);
/** The terminal's line for the same. */
std::string deviceStoppedLine(const std::string& type, const std::string& output);

} // namespace orx
