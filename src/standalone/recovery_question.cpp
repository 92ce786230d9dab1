#include "standalone/recovery_question.h"

#include "lua_host/gui/dialogs/dialog_look.h"

namespace orx
{

RecoveryServices::Answer AskToRestore(juce::Component& around, const std::string& title, const std::string& message)
{
    DialogLook look;
    juce::AlertWindow box(juce::String::fromUTF8(title.c_str()), juce::String::fromUTF8(message.c_str()),
                          juce::MessageBoxIconType::NoIcon, &around);
    box.setLookAndFeel(&look);
    // The box draws its message itself; a screen reader reads it from here.
    box.setDescription(juce::String::fromUTF8(message.c_str()));
    // Discard has no key: losing the changes takes a deliberate click.
    box.addButton("Restore", RecoveryServices::restore, juce::KeyPress(juce::KeyPress::returnKey));
    box.addButton("Discard", RecoveryServices::discard);
    const int result = box.runModalLoop();
    box.setLookAndFeel(nullptr);
    return result == RecoveryServices::restore   ? RecoveryServices::restore
           : result == RecoveryServices::discard ? RecoveryServices::discard
                                                 : RecoveryServices::none;
}

} // namespace orx
