#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Voltarium
{
class Module;
}

namespace VoltariumGUI
{

/** The rack's cable handler: it knows every socket of the rack's panels, draws the cables between them, lets the
    user pull new cables and offers the cable menu of a socket.

    Only the side that sockets call is declared so far: a socket forwards a press to pull a cable and a right
    click for the cable menu. The cable model, the drawing and the registry of sockets extend this class. */
class ConnectionHandler
{
public:
    class IOControl;

    virtual ~ConnectionHandler() = default;

    /** The user pressed `control` to pull a cable from it; the handler follows the mouse from here and finishes
        the pull on release. */
    virtual void StartPullingWire(IOControl& control, const juce::MouseEvent& e) = 0;
    /** The cable menu of `control` at a screen position; nothing when the socket has no cable. */
    virtual void ShowCableMenu(IOControl& control, int screenX, int screenY) = 0;
};

/** One module port on a panel, as the cable handler sees it: where its cables attach and which port it stands
    for. A control starts unlinked, without handler and without module; the panel gives it both when it adds it,
    and the control's definition links it to a port by name. */
class ConnectionHandler::IOControl
{
public:
    enum class Direction
    {
        none,
        input,
        output
    };

    IOControl() = default;
    virtual ~IOControl() = default;

    IOControl(const IOControl&) = delete;
    IOControl& operator=(const IOControl&) = delete;

    /** Where cables attach, in the control's own coordinates. */
    virtual juce::Point<float> GetWireAnchor() = 0;
    /** Cables plugged into the control changed. */
    virtual void RepaintControl() {}

    void SetConnectionHandler(ConnectionHandler* handler) noexcept { _handler = handler; }
    ConnectionHandler* GetConnectionHandler() const noexcept { return _handler; }
    void SetModule(Voltarium::Module* module) noexcept { _module = module; }
    Voltarium::Module* GetModule() const noexcept { return _module; }

    /** Links the control to the module input of that name. */
    void LinkToInput(const std::string& name);
    /** Links the control to the module output of that name; `modulation` selects one of its modulation slots
        (0 for the output itself). */
    void LinkToOutput(const std::string& name, int modulation = 0);
    bool IsLinked() const noexcept { return _direction != Direction::none && !_portName.empty(); }
    Direction GetDirection() const noexcept { return _direction; }
    const std::string& GetPortName() const noexcept { return _portName; }
    int GetModulation() const noexcept { return _modulation; }

    /** Forwarded to the handler; nothing without one. The caller checks IsLinked first. */
    void StartPullingWire(const juce::MouseEvent& e);
    void ShowCableMenu(int screenX, int screenY);

private:
    ConnectionHandler* _handler = nullptr;
    Voltarium::Module* _module = nullptr;
    Direction _direction = Direction::none;
    std::string _portName;
    int _modulation = 0;
};

} // namespace VoltariumGUI
