#include "product_common/kernel/voltarium_plug_in_kernel.h"

#include <cstdio>

#include "core/module_factory.h"
#include "engine/lua/undo_redo_manager_lua.h"
#include "gui/definitions/gui_definition_loader.h"
#include "gui/look/look_table.h"
#include "lua_widgets/lua_platform_gui_extensions.h"
#include "platform/os/os_log.h"
#include "product_common/kernel/data_paths_from_lua.h"

namespace
{

// Former module type names that stored patches may still use, and the types they load today.
constexpr const char* kTypeAliases[][2] = {
    {"TwoChannelLadderFilter", "LadderFilter2Ch"},
    {"TwoChannelVorrelFilter", "VorrelFilter2Ch"},
    {"TwoChannelMixer5", "StereoMix5"},
    {"Mixer5_2Ch", "StereoMix5"},
    {"TwoChannelSVF", "SVF2Ch"},
    {"MicroLP", "MicroLP2Ch"},
    {"MicroHP", "MicroHP2Ch"},
    {"MicroBP", "MicroBP2Ch"},
    {"MicroAP", "MicroAP2Ch"},
    {"MicroBC", "MicroNotch2Ch"},
    {"MicroBC2Ch", "MicroNotch2Ch"},
    {"EqBand", "EqFilter2Ch"},
    {"EqBand2Ch", "EqFilter2Ch"},
    {"Saturator", "Saturator2Ch"},
    {"Crusher", "Crusher2Ch"},
    {"Crossfader", "Crossfader2Ch"},
    {"SVF", "SVF2Ch"},
    {"LadderFilter", "LadderFilter2Ch"},
    {"VorrelFilter", "VorrelFilter2Ch"},
    {"ThreeBandSplitter", "ThreeBandSplitter2Ch"},
    {"AudioDelay", "Delay2Ch"},
    {"DualAudioDelay", "Delay2Ch"},
    {"VCA", "VCA2Ch"},
    {"DualVCA", "VCA2Ch"},
};

// Set before registering, so that a kernel created while the first one registers does not start again. Kernels
// are made on the host's main thread.
bool aliasesRegistered = false;

void RegisterTypeAliasesOnce()
{
    if (aliasesRegistered)
        return;
    aliasesRegistered = true;
    orx::MutexHandle lock = Voltarium::ModuleFactory::GetLock();
    if (lock != nullptr)
        orx::MutexLock(lock);
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    for (const auto& [alias, type] : kTypeAliases)
        factory.AddTypeAlias(alias, type); // a refused alias prints its line; the rest still register
    if (lock != nullptr)
        orx::MutexUnlock(lock);
}

} // namespace

VoltariumPlugInKernel::VoltariumPlugInKernel()
{
    RegisterTypeAliasesOnce();
    orx::InstallLuaWidgets(); // every editor state of this library gets the widget classes
}

void VoltariumPlugInKernel::PostCreateSynthController()
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
    {
        kx4::os::LogText("VoltariumPlugInKernel::PostCreateSynthController error: got a NULL Lua state.\n");
        return;
    }
    SetDataPathsFromLua(L);
    VoltariumGUI::GUIDefinitionLoader::SetDefaultFolder(GetDataPathFromLua(L, "Modules"));
    VoltariumGUI::LuaBindLook(L);
    Voltarium::LuaBindUndoRedo(L);
}

orx::PlugInKernel* CreatePlugInKernel()
{
    return new VoltariumPlugInKernel;
}
