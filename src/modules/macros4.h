#pragma once

#include <string>
#include <vector>

#include "core/module.h"
#include "duredod4/modules/macros.h"

namespace VoltariumModules
{

/** Four knobs, each giving a unipolar and a bipolar CV. Registered twice: as the user module "Voltage4"
    ("Voltage Source") and as "Macros4Small" ("Macros 4"), the patch's four macro values that host parameters 0 to
    3 drive. Saved values are the knob values and modulation amounts; state version 1. */
class Macros4 : public Voltarium::ModuleWrapper<nd4::Macros<4>>
{
public:
    explicit Macros4(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Macros<4>>(owner) {}

    /** Per knob i: "Voltage i" on inValue i, then "Out Bi i" and "Out Uni i"; the knobs are automatable. */
    void FillIO() override;

    /** "inValue1" .. "inValue4", shared by every instance of both types. */
    static const std::vector<std::string>& AutomationList();
};

} // namespace VoltariumModules
