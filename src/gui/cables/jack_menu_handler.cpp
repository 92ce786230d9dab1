/*
 * Hands the menu result to the jack unless its component has been deleted.
 */
#include "gui/cables/jack_menu_handler.h"

namespace VoltariumGUI
{

JackMenuHandler::JackMenuHandler(ConnectionHandler::IOControl& jack)
    : _jack(&jack), _jackComponent(dynamic_cast<juce::Component*>(&jack)), _isComponent(_jackComponent != nullptr)
{}

void JackMenuHandler::modalStateFinished(int result)
{
    // A null pointer means deletion only if there was a component at first.
    if (_isComponent && _jackComponent == nullptr)
        return;
    _jack->HandleCableMenuResult(result);
}

} // namespace VoltariumGUI
