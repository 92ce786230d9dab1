/*
 * Keeps the tables of module types and builds modules and panels from them by name. Registration
 * fills the tables, with _moduleCreators deciding whether a type exists; creation looks a name up
 * among the creators first and then among the aliases. Work on the tables runs under one shared
 * lock, which must be re-entrant because creation calls itself for an alias.
 */
#include "core/module_factory.h"

#include <cstdio>

#include "core/module.h"
#include "core/synth_state.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

// Owns the factory lock until the process ends; afterwards GetLock answers null.
struct FactoryLock
{
    orx::MutexHandle handle = orx::MutexNew();

    ~FactoryLock() { orx::MutexDeleteAndClear(handle); }
};

// Answers a pointer into the map, or null. The pointer stays good while other entries are added,
// since an unordered_map does not move its elements when it grows.
template <class Map>
const typename Map::mapped_type* Find(const Map& map, const std::string& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

} // namespace

orx::MutexHandle ModuleFactory::GetLock()
{
    // Made on the first call, so it is ready for static objects in other source files that
    // register while the program starts.
    static FactoryLock lock;
    return lock.handle;
}

ModuleFactory& ModuleFactory::GetInstance()
{
    static ModuleFactory instance;
    return instance;
}

void ModuleFactory::RegisterModuleTypeImp(ModuleCreator creator, const std::string& typeName,
                                          const std::string& displayName, const std::string& imageName,
                                          const std::string& collection, const std::vector<std::string>& categories,
                                          int stateVersion)
{
    orx::ScopedMutexLock lock(GetLock());
    // _moduleCreators stands for the tables filled below. A repeated name must stop here: emplace
    // would keep the first entry, but the category and collection lists would take the name twice.
    if (_moduleCreators.count(typeName) != 0)
    {
        kx4::os::LogText(
            "RegisterModuleTypeImp: trying to register module type with name %s, but it already exists.",
            typeName.c_str());
        return;
    }
    _moduleCreators.emplace(typeName, std::move(creator));
    for (const std::string& category : categories)
        _categories[category].push_back(typeName);
    _collections[collection].push_back(typeName);
    _stateVersions.emplace(typeName, stateVersion);
    _displayNames.emplace(typeName, displayName);
    _imageNames.emplace(typeName, imageName);
}

void ModuleFactory::RegisterModuleGUIImp(ModuleGUICreator creator, const std::string& typeName)
{
    // There is no check that the type is known: static objects in different source files are set
    // up in no fixed order, so a panel may come before its module.
    orx::ScopedMutexLock lock(GetLock());
    if (_moduleGUICreators.count(typeName) != 0)
        kx4::os::LogText(
            "RegisterModuleGUIImp: trying to register module type with name %s, but it already exists.",
            typeName.c_str());
    // emplace leaves an existing entry as it is, so a repeated creator is dropped without a return
    // above.
    _moduleGUICreators.emplace(typeName, std::move(creator));
}

void ModuleFactory::AddTypeAlias(const std::string& alias, const std::string& typeName)
{
    orx::ScopedMutexLock lock(GetLock());
    const char* reason = nullptr;
    const std::string* named = nullptr;
    // The first rule broken gives the reason, and named points at the argument at fault. Together
    // the rules keep aliases one step long: with Old mapped to New, mapping Older to Old is
    // refused, because Old is not a type.
    if (_moduleCreators.count(typeName) == 0)
    {
        reason = "does not name an existing type";
        named = &typeName;
    }
    else if (_moduleCreators.count(alias) != 0)
    {
        reason = "already names a type";
        named = &alias;
    }
    else if (_aliases.count(alias) != 0)
    {
        reason = "alias already defined";
        named = &alias;
    }
    if (reason != nullptr)
    {
        kx4::os::LogText("Error in ModuleFactory::AddTypeAlias(\"%s\", \"%s\"): %s %s.\n", alias.c_str(),
                               typeName.c_str(), named->c_str(), reason);
        return;
    }
    _aliases.emplace(alias, typeName);
}

Module* ModuleFactory::CreateModule(const std::string& typeName, SynthState& state)
{
    orx::ScopedMutexLock lock(GetLock());
    // Types come before aliases, so a type registered later under an alias's name wins.
    if (const ModuleCreator* creator = Find(_moduleCreators, typeName))
    {
        Module* module = (*creator)(state);
        if (module == nullptr)
            return nullptr;
        const int* version = Find(_stateVersions, typeName);
        // The order matters: PostCreate runs with type name and version in place, and the graph
        // receives the module only after that.
        module->SetTypeAndVersion(typeName, version != nullptr ? static_cast<std::uint32_t>(*version) : 0u);
        module->PostCreate();
        state.AddModule(module);
        return module;
    }
    // The nested call takes the lock again and stores the target's name, so a module made through
    // an alias carries the current type name.
    if (const std::string* target = Find(_aliases, typeName))
        return CreateModule(*target, state);
    kx4::os::LogText("CreateModule: module type %s does not exist.\n", typeName.c_str());
    return nullptr;
}

VoltariumGUI::ModuleGUI* ModuleFactory::CreateModuleGUI(const std::string& typeName,
                                                        VoltariumGUI::ModuleServiceProvider* provider, Module* module)
{
    orx::ScopedMutexLock lock(GetLock());
    if (const ModuleGUICreator* creator = Find(_moduleGUICreators, typeName))
        return (*creator)(provider, module);
    if (const std::string* target = Find(_aliases, typeName))
        return CreateModuleGUI(*target, provider, module);
    kx4::os::LogText("CreateModuleGUI: module type %s does not exist.", typeName.c_str());
    return nullptr;
}

bool ModuleFactory::TypeExists(const std::string& typeName) const
{
    orx::ScopedMutexLock lock(GetLock());
    return _moduleCreators.count(typeName) != 0 || _aliases.count(typeName) != 0;
}

bool ModuleFactory::HasModuleGUI(const std::string& typeName) const
{
    orx::ScopedMutexLock lock(GetLock());
    // False for an alias does not rule out a panel: CreateModuleGUI would still try the target.
    return _moduleGUICreators.count(typeName) != 0;
}

std::vector<std::string> ModuleFactory::GetCategories() const
{
    orx::ScopedMutexLock lock(GetLock());
    return ListedNames(_categories);
}

std::vector<std::string> ModuleFactory::GetCollections() const
{
    orx::ScopedMutexLock lock(GetLock());
    return ListedNames(_collections);
}

std::vector<std::string> ModuleFactory::GetTypeNamesForCategory(const std::string& category) const
{
    orx::ScopedMutexLock lock(GetLock());
    // The list is copied while the lock is held, so the caller can walk it while other threads
    // register.
    return NamesIn(_categories, category);
}

std::vector<std::string> ModuleFactory::GetTypeNamesForCollection(const std::string& collection) const
{
    orx::ScopedMutexLock lock(GetLock());
    return NamesIn(_collections, collection);
}

std::string ModuleFactory::GetNiceNameForTypeName(const std::string& typeName) const
{
    orx::ScopedMutexLock lock(GetLock());
    if (const std::string* displayName = Find(_displayNames, typeName))
        return *displayName;
    kx4::os::LogText("%s: module type %s does not exist.\n", "GetNiceNameForTypeName", typeName.c_str());
    return {};
}

void ModuleFactory::SetPanelImageRenderer(PanelImageRenderer renderer)
{
    orx::ScopedMutexLock lock(GetLock());
    _panelImageRenderer = std::move(renderer);
}

bool ModuleFactory::HasPanelImageRenderer() const
{
    orx::ScopedMutexLock lock(GetLock());
    return static_cast<bool>(_panelImageRenderer);
}

const juce::Image* ModuleFactory::GetImageForTypeName(const std::string& typeName)
{
    orx::ScopedMutexLock lock(GetLock());
    if (const auto* cached = Find(_panelImages, typeName))
        return cached->get();
    // A failed render stores nothing, so that a later request tries again.
    if (_panelImageRenderer)
    {
        // The renderer runs under the factory lock; it can call CreateModule and CreateModuleGUI
        // on this thread because the lock is re-entrant.
        if (std::shared_ptr<const juce::Image> image = _panelImageRenderer(typeName))
            return _panelImages.emplace(typeName, std::move(image)).first->second.get();
    }
    kx4::os::LogText("%s: module type %s does not exist.\n", "GetImageForTypeName", typeName.c_str());
    return nullptr;
}

std::vector<std::string> ModuleFactory::ListedNames(const NameLists& lists)
{
    std::vector<std::string> names;
    for (const auto& [name, types] : lists)
    {
        // The empty test must come before front(), which needs at least one character. Names left
        // out here can still be looked up through NamesIn.
        if (!types.empty() && !name.empty() && name.front() != '_')
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> ModuleFactory::NamesIn(const NameLists& lists, const std::string& name)
{
    // A lookup never adds an entry: the browser reads while other threads may register.
    if (const std::vector<std::string>* types = Find(lists, name))
        return *types;
    return {};
}

} // namespace Voltarium
