#include "gui/controls/jack.h"

#include <cstdio>
#include <exception>

namespace VoltariumGUI
{

Jack::Jack(int size) : _size(size)
{
    setSize(size, size);
}

Jack::~Jack() = default;

juce::Point<float> Jack::GetWireAnchor()
{
    const float centre = static_cast<float>(_size) * 0.5f;
    return {centre, centre};
}

void Jack::mouseDown(const juce::MouseEvent& e)
{
    juce::Component::unfocusAllComponents();
    // A socket whose definition named no port of its module has nothing to connect.
    if (!IsLinked())
    {
        std::fprintf(stderr, "Jack::mouseDown: jack '%s' is linked to no input or output.\n", getName().toRawUTF8());
        return;
    }
    try
    {
        if (e.mods.isRightButtonDown())
            ShowCableMenu(e.getScreenX(), e.getScreenY());
        else
            StartPullingWire(e);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "Jack::mouseDown: %s\n", error.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "Jack::mouseDown: unknown error\n");
    }
}

} // namespace VoltariumGUI
