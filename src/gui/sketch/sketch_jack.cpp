#include "gui/sketch/sketch_jack.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <stdexcept>

namespace VoltariumGUI
{

void SketchJack::SetupControl(void* userData)
{
    if (userData == nullptr)
    {
        kx4::os::LogText("SketchJack::SetupControl: called with NULL userData\n");
        return;
    }
    const std::string& link = GetLink();
    // Linking fails without the cable handler and module the panel gives the jack first; the panel keeps loading.
    try
    {
        if (link.starts_with("in"))
            LinkToInput(link, GetMod());
        else if (link.starts_with("out"))
            LinkToOutput(link);
        else
            kx4::os::LogText("SketchJack::SetupControl: can't tell whether '%s' is an input or output jack.\n",
                                   GetId().c_str());
    }
    catch (const std::runtime_error& error)
    {
        kx4::os::LogText("SketchJack::SetupControl: %s\n", error.what());
    }
}

} // namespace VoltariumGUI
