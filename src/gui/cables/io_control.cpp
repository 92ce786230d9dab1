/*
 * Ties a jack to its module's port and to the handler that manages its cables. The module and Init
 * come first, then one of the link calls, which registers the jack under its port; destruction
 * takes it out again. A menu choice travels from ShowCableMenu through JackMenuHandler back to
 * HandleCableMenuResult, which removes the cables as an undoable command.
 */
#include "gui/cables/connection_handler.h"

#include "core/undo_command_scope.h"
#include "gui/cables/jack_menu_handler.h"

#include <stdexcept>

namespace VoltariumGUI
{

ConnectionHandler::IOControl::~IOControl()
{
    // A handler that is shutting down is no longer called; otherwise it must drop its pointers to
    // this jack before the memory goes.
    if (_handler != nullptr && !_handler->IsShuttingDown())
    {
        _handler->ForgetJack(this);
        _handler->UnregisterJack(this);
    }
}

juce::Point<float> ConnectionHandler::IOControl::GetWireAnchor()
{
    // The centre in the jack's own coordinates: a 24 by 30 control gives (12, 15). A jack that is
    // no component gives (0, 0).
    if (auto* component = dynamic_cast<juce::Component*>(this))
        return {static_cast<float>(component->getWidth()) * 0.5f, static_cast<float>(component->getHeight()) * 0.5f};
    return {};
}

void ConnectionHandler::IOControl::RepaintControl()
{
    if (auto* component = dynamic_cast<juce::Component*>(this))
        component->repaint();
}

void ConnectionHandler::IOControl::Init(ConnectionHandler* handler)
{
    _handler = handler;
    if (handler != nullptr)
        if (auto* component = dynamic_cast<juce::Component*>(this))
            handler->ListenToJack(component);
}

void ConnectionHandler::IOControl::LinkToInput(const std::string& name, std::int64_t modulationIndex)
{
    if (_handler == nullptr || _module == nullptr)
        throw std::runtime_error("ConnectionHandler::IOControl::LinkToInput called before Init.");
    // Exactly one flag is set after linking; the handler refuses to pull from a jack with both or
    // neither.
    _isProducer = false;
    _isConsumer = true;
    _inputModule = _module;
    _inputName = name;
    _modulationIndex = modulationIndex;
    // The modulation index is part of the key, along with module and port name.
    _handler->RegisterInput({_module, name, modulationIndex}, this);
}

void ConnectionHandler::IOControl::LinkToOutput(const std::string& name)
{
    if (_handler == nullptr || _module == nullptr)
        throw std::runtime_error("ConnectionHandler::IOControl::LinkToOutput called before Init.");
    _isProducer = true;
    _isConsumer = false;
    _outputModule = _module;
    _outputName = name;
    _handler->RegisterOutput({_module, name}, this);
}

bool ConnectionHandler::IOControl::IsLinked() const noexcept
{
    // A direction alone is not enough: an empty port name counts as unlinked.
    return (_isProducer && !_outputName.empty()) || (_isConsumer && !_inputName.empty());
}

std::string ConnectionHandler::IOControl::GetIOName()
{
    if (auto* component = dynamic_cast<juce::Component*>(this);
        component != nullptr && component->getName().isNotEmpty())
        return component->getName().toStdString();
    return GetMultiChannelName();
}

std::string ConnectionHandler::IOControl::GetMultiChannelName()
{
    // Built on first use and then kept. Input "cutoff" with index 2 gives "cutoff:2", with index 0
    // plain "cutoff". An unlinked jack stays empty, so a later call tries again.
    if (_multiChannelName.empty())
    {
        if (_isProducer)
            _multiChannelName = _outputName;
        else if (_isConsumer)
            _multiChannelName =
                _modulationIndex != 0 ? _inputName + ":" + std::to_string(_modulationIndex) : _inputName;
    }
    return _multiChannelName;
}

void ConnectionHandler::IOControl::StartPullingWire(const juce::MouseEvent& e)
{
    if (_handler == nullptr || _module == nullptr)
        throw std::runtime_error("ConnectionHandler::IOControl::StartPullingWire called before Init.");
    _handler->StartPullingWire(this, e);
}

void ConnectionHandler::IOControl::ShowCableMenu(int screenX, int screenY)
{
    if (_handler == nullptr || !_handler->HasCable(this))
        return;
    juce::PopupMenu menu;
    if (auto* look = _handler->GetMenuLook())
        menu.setLookAndFeel(look);
    // HandleCableMenuResult tests for this id; 0 is what JUCE reports for a dismissed menu.
    menu.addItem(1, "Delete Cable", true);
    // Returns at once, so the jack may be gone before the choice arrives; JackMenuHandler checks
    // for that.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({screenX, screenY, 0, 0}),
                       new JackMenuHandler(*this));
}

void ConnectionHandler::IOControl::HandleCableMenuResult(int result)
{
    if (result != 1 || _handler == nullptr)
        return;
    // Opened before the first cable goes, so that the command covers the whole removal.
    Voltarium::ScopedFullPatchCommand command(_handler->GetUndoRedoManager(), kDisconnectLabel);
    if (_isConsumer)
        _handler->Disconnect(this);
    else if (_isProducer)
        _handler->DisconnectProducer(this);
}

} // namespace VoltariumGUI
