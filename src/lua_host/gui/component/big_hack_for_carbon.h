#pragma once

#include <cstdint>

namespace orx
{

/** Whoever hosts an editor component and wants to hear about the regions its scripts repaint. The editor window
    host implements it; the component keeps a pointer to its host under this base and passes every rectangle that
    `platformGUI.redraw` repaints. */
class BigHackForCarbon
{
public:
    virtual ~BigHackForCarbon() = default;

    /** A region of the component, in its own unscaled pixels, that the scripts asked to repaint. */
    virtual void RepaintRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
};

} // namespace orx
