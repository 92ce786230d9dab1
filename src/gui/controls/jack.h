#pragma once

#include "gui/cables/connection_handler.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VoltariumGUI
{

/** The patch socket of a module panel: an invisible square where the panel image shows a socket. It stands for
    one module port towards the cable handler, which draws the cables and plugs on the rack. A left press starts
    pulling a cable, a right press opens the cable menu; the handler, listening to the whole rack, follows the
    drag and the release. A socket linked to no port of its module (no link, or a misspelt one) reports the press
    and ignores it; no error of the handler leaves the press. */
class Jack : public juce::Component, public ConnectionHandler::IOControl
{
public:
    /** A size × size socket, unlinked, without handler and module. */
    explicit Jack(int size);
    ~Jack() override;

    /** The centre of the square, wherever the jack is. */
    juce::Point<float> GetWireAnchor() override;

    void mouseDown(const juce::MouseEvent& e) override;

    int GetSize() const noexcept { return _size; }

    /** Linked to a port that its module has: an input (for a modulation index n >= 1, a CV input, n being one of its
        modulation slots) or an output. Without a module only the link itself is checked. */
    bool IsLinkedToAPort() const;

private:
    int _size;
};

} // namespace VoltariumGUI
