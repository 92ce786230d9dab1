/*
 * Stores on a jack the port and direction it stands for, and passes pulls and menu requests to its
 * handler, or drops them when it has none.
 */
#include "gui/cables/connection_handler.h"

namespace VoltariumGUI
{

void ConnectionHandler::IOControl::LinkToInput(const std::string& name)
{
    _direction = Direction::input;
    _portName = name;
    // Clears what an earlier LinkToOutput may have stored.
    _modulation = 0;
}

void ConnectionHandler::IOControl::LinkToOutput(const std::string& name, int modulation)
{
    _direction = Direction::output;
    _portName = name;
    _modulation = modulation;
}

void ConnectionHandler::IOControl::StartPullingWire(const juce::MouseEvent& e)
{
    if (_handler != nullptr)
        _handler->StartPullingWire(*this, e);
}

void ConnectionHandler::IOControl::ShowCableMenu(int screenX, int screenY)
{
    if (_handler != nullptr)
        _handler->ShowCableMenu(*this, screenX, screenY);
}

} // namespace VoltariumGUI
