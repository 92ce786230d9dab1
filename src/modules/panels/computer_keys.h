#pragma once

#include <memory>
#include <string>

namespace VoltariumGUI
{

/** The computer keyboard's keys as the window system tells of them. A key is named by a number of its own, the
    window system's key code, which stands for its place on the keyboard whatever letter the layout gives it.
    Message thread only. */
class ComputerKeys
{
public:
    virtual ~ComputerKeys() = default;

    /** The key of the key event being handled now; 0 outside one, and for a press without a key of its own (the
        text an input method composed). */
    virtual int KeyOfEvent() const = 0;
    /** The name of the key's place, as the X keyboard extension names places: "AB01" for the first key of the
        bottom letter row (Z on a US keyboard), "AE02" for the digit row's second; "" when it is not known. */
    virtual std::string PlaceOf(int key) const = 0;
    /** Whether the key is down now, as the key events handled so far say. */
    virtual bool IsDown(int key) const = 0;
};

/** The keys of the desktop's keyboard: the X server's, through the framework's connection to it. Asks nothing of
    the server until asked. */
std::unique_ptr<ComputerKeys> DesktopComputerKeys();

} // namespace VoltariumGUI
