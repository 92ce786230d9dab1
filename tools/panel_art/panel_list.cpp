#include "panel_list.h"

namespace VoltariumArt
{

const std::vector<PanelEntry>& GetPanelList()
{
    static const std::vector<PanelEntry> panels = {
        {"lfo", "LFO", 100, kFullHeight, ""},
    };
    return panels;
}

} // namespace VoltariumArt
