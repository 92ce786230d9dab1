#pragma once

#include "standalone/recovery_library.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace orx
{

/** The box that offers a copy of unsaved changes: the message, "Restore" (Return) and "Discard" (no key), with
    the keys every box of the program answers (Space presses the focused button), centred on `around`. Runs its own
    loop until it is answered; `none` when it closes unanswered (the program ends meanwhile). Title and message are
    UTF-8. */
RecoveryServices::Answer AskToRestore(juce::Component& around, const std::string& title, const std::string& message);

} // namespace orx
