/*
 * Gives the module types a document places a plain panel where the factory has none, in two
 * shapes: small and full-height. Both go through one check, so an existing panel stays.
 */
#include "engine/support/stand_in_panels.h"

#include "core/module_factory.h"

namespace EngineTest
{

namespace
{

class SmallStandInPanel : public VoltariumGUI::ModuleGUI
{
public:
    SmallStandInPanel(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module)
        : ModuleGUI(provider, module, kSmallPanelWidth, true)
    {}
};

class StandInPanel : public VoltariumGUI::ModuleGUI
{
public:
    StandInPanel(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module)
        : ModuleGUI(provider, module, kPanelWidth, false)
    {}
};

template <class Panel>
void RegisterUnlessPresent(const char* type)
{
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    if (!factory.HasModuleGUI(type))
        factory.RegisterModuleGUI<Panel>(type);
}

} // namespace

void RegisterStandInPanels()
{
    // Static, so the registration runs on the first call and later calls do nothing.
    static const bool registered = [] {
        for (const char* type : {"MasterMidiToCV", "StereoAudioIn", "StereoAudioOut", "Macros4Small", "MasterClock"})
            RegisterUnlessPresent<SmallStandInPanel>(type);
        // OnScreenSmallKeyboard gets the full-height shape in spite of its name.
        for (const char* type : {"Voltage4", "OutputEffectDelay", "OutputEffectReverb", "OnScreenSmallKeyboard"})
            RegisterUnlessPresent<StandInPanel>(type);
        return true;
    }();
    (void)registered;
}

} // namespace EngineTest
