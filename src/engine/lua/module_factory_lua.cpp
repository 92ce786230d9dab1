/*
 * Exposes the module type registry to Lua as plain functions in a nested module table. The lambdas
 * capture nothing and fetch the registry through Factory() on each call, so the bindings hold no
 * pointer to it and depend on no particular engine.
 */
#include "engine/lua/module_factory_lua.h"

#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "core/module_factory.h"
#include "gui/rack/panel_image_renderer.h"
#include "platform/luaintf/LuaIntf.h"

namespace Voltarium
{

namespace
{

ModuleFactory& Factory()
{
    return ModuleFactory::GetInstance();
}

} // namespace

void BindModuleFactory(lua_State* L)
{
    // Installed before the functions are published, so no script can ask for a panel image through
    // this table before the renderer is in place.
    VoltariumGUI::InstallPanelImageRenderer();
    // The two beginModule calls nest moduleFactory inside voltariumSynth, hence the two endModule
    // calls at the end.
    LuaIntf::LuaBinding(L)
        .beginModule("voltariumSynth")
        .beginModule("moduleFactory")
        .addFunction("getCategories", [] { return Factory().GetCategories(); })
        .addFunction("getCollections", [] { return Factory().GetCollections(); })
        .addFunction("getTypeNamesForCategory",
                     [](const std::string& category) { return Factory().GetTypeNamesForCategory(category); })
        .addFunction("getTypeNamesForCollection",
                     [](const std::string& collection) { return Factory().GetTypeNamesForCollection(collection); })
        .addFunction("getNiceNameForTypeName",
                     [](const std::string& typeName) { return Factory().GetNiceNameForTypeName(typeName); })
        .addFunction("getImageForTypeName",
                     [](const std::string& typeName) { return Factory().GetImageForTypeName(typeName); })
        .endModule()
        .endModule();
}

} // namespace Voltarium
