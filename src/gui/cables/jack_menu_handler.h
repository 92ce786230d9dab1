#pragma once

#include "gui/cables/connection_handler.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VoltariumGUI
{

/** Carries the choice of a jack's cable menu back to the jack. The menu machinery owns and deletes it. A jack
    deleted while its menu was open (its panel removed meanwhile) gets nothing. */
class JackMenuHandler : public juce::ModalComponentManager::Callback
{
public:
    explicit JackMenuHandler(ConnectionHandler::IOControl& jack);

    void modalStateFinished(int result) override;

private:
    ConnectionHandler::IOControl* _jack;
    // Tells whether the jack still lives; every jack of the rack is a component.
    juce::Component::SafePointer<juce::Component> _jackComponent;
    bool _isComponent;
};

} // namespace VoltariumGUI
