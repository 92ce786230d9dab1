#pragma once

// Whether the system offers somewhere for the sound to go, asked without opening anything: for a start on the
// saved Offline device, which plays without sound, to say that JACK or ALSA could play it now.

#include <string>
#include <vector>

namespace orx
{

/** The system's device families ("JACK", "ALSA") that offer at least one output now, in that order. Each is made
    on its own for the look and gone after it, so the device manager's families are left as they are. ALSA is asked
    quietly (the framework keeps its error lines off the terminal); JACK is asked without starting a server, and a
    missing server is not said, a JACK that does not answer is, once per start. Message thread. */
std::vector<std::string> systemFamiliesOfferingAnOutput();

} // namespace orx
