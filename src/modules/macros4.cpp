// The "Voltage4" and "Macros4Small" modules over nd4::Macros<4>.

#include "modules/controls/declare_knob.h"
#include "modules/controls/macros_controls.h"
#include "modules/macros4.h"

#include "core/module_registration.h"

namespace VoltariumModules
{

// Binds four knobs and their eight outputs, numbering labels from 1 while the arrays count from 0:
// index 0 becomes "Voltage 1", "Out Bi 1" and "Out Uni 1". It ends by passing on the address of
// the automation list.
void Macros4::FillIO()
{
    nd4::Macros<4>& dsp = GetDSP();
    for (std::size_t i = 0; i < 4; ++i)
    {
        const std::string number = std::to_string(i + 1);
        DeclareControl(*this, MacrosControls::kVoltage, dsp.inValue[i], "Voltage " + number);
        DeclareCVOutput("Out Bi " + number, dsp.outValueBi[i]);
        DeclareCVOutput("Out Uni " + number, dsp.outValueUni[i]);
    }
    SetAutomationList(&AutomationList());
}

const std::vector<std::string>& Macros4::AutomationList()
{
    // A function-local static is built once, on first use, and lives until the program ends, so
    // the address given out by FillIO stays valid for any instance. The names must match the
    // knobs' input names.
    static const std::vector<std::string> list{"inValue1", "inValue2", "inValue3", "inValue4"};
    return list;
}

namespace
{

const Voltarium::ModuleRegistration macros4Registration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Macros4>, "Macros4Small", "Macros 4", "Macros 4",
                               "_INTERNAL_", {}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Macros4>, "Voltage4", "Voltage Source", "Voltage Source",
                               "Voltarium", {"CV Generators"}, 1);
});

} // namespace

} // namespace VoltariumModules
