#pragma once

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

/** The small-row panel shared by the five micro filters; `kResponse` picks the member (low-pass, high-pass,
    band-pass, notch, all-pass) and so its definition. */
template <int kChannels, int kResponse>
class MicroFilterGUI : public ModuleGUI
{
public:
    MicroFilterGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
