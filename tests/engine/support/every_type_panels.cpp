#include "engine/support/every_type_panels.h"

#include <algorithm>
#include <set>

#include "core/module_factory.h"
#include "gui/panel/module_gui.h"

namespace EngineTest
{

namespace
{

constexpr int kStandInWidth = 250;

class FullHeightStandIn : public VoltariumGUI::ModuleGUI
{
public:
    FullHeightStandIn(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module)
        : ModuleGUI(provider, module, kStandInWidth, false)
    {}
};

} // namespace

std::vector<std::string> RackModuleTypes()
{
    const Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    std::set<std::string> types;
    std::vector<std::string> collections = factory.GetCollections();
    // Added by hand so that the types of this collection are covered whether or not
    // GetCollections() lists it; the set absorbs repeats.
    collections.push_back("_INTERNAL_");
    for (const std::string& collection : collections)
        for (const std::string& type : factory.GetTypeNamesForCollection(collection))
            types.insert(type);
    // Runs after the inserts, since a special type may have come in through its collection.
    for (const std::string& type : factory.GetTypeNamesForCategory("_SPECIAL_"))
        types.erase(type);
    return {types.begin(), types.end()};
}

void RegisterStandInPanelsForEveryType()
{
    // The initialiser of a static local runs once per process, so later calls register nothing.
    static const bool registered = [] {
        Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
        for (const std::string& type : RackModuleTypes())
            if (!factory.HasModuleGUI(type))
                factory.RegisterModuleGUI<FullHeightStandIn>(type);
        return true;
    }();
    (void)registered;
}

} // namespace EngineTest
