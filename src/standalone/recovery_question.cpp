#include "standalone/recovery_question.h"

#include "lua_host/gui/dialogs/message_box.h"

namespace orx
{

RecoveryServices::Answer AskToRestore(juce::Component& around, const std::string& title, const std::string& message)
{
    // Discard has no key of its own: losing the changes takes a deliberate click, or Space on it once the user has
    // moved the focus there. Escape closes the box without an answer.
    const int result = RunMessageBox(&around, juce::String::fromUTF8(title.c_str()),
                                     juce::String::fromUTF8(message.c_str()),
                                     {{"Restore", RecoveryServices::restore, juce::KeyPress::returnKey},
                                      {"Discard", RecoveryServices::discard, 0}});
    return result == RecoveryServices::restore   ? RecoveryServices::restore
           : result == RecoveryServices::discard ? RecoveryServices::discard
                                                 : RecoveryServices::none;
}

} // namespace orx
