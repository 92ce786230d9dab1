#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base_services.h"

namespace Voltarium
{
class Module;
class SynthState;
} // namespace Voltarium

namespace juce
{
class Image;
}

namespace VoltariumGUI
{
class ModuleGUI;
class ModuleServiceProvider;
} // namespace VoltariumGUI

namespace Voltarium
{

/** The one process-wide registry of module types.

    Every module source file registers its types (creator, display name, image name, collection, categories, state
    version) and, separately, its panel creators, from static objects while the program starts (see
    module_registration.h). Afterwards the registry creates modules and panels by type name, maps former type names
    to current ones and answers the module browser's lists.

    Keys are byte strings compared exactly; nothing is ever removed. A collection or category whose name begins
    with "_" is not listed to the browser: system modules live in collection "_INTERNAL_" and category "_SPECIAL_".

    Every operation, the lists and lookups included, holds the factory lock (re-entrant), so the browser may read
    while another thread registers. Lookups never add entries. Failures are one line on the error stream; nothing
    throws.

    The registry also keeps one rendered image of each type's panel for the browser. Core cannot build panels, so
    the layer that can installs the renderer (SetPanelImageRenderer); until then no type has an image. */
class ModuleFactory
{
public:
    /** Builds a module for a graph: allocate, FillIO, InitInputPointers. The caller owns the one reference. */
    using ModuleCreator = std::function<Module*(SynthState& state)>;
    /** Builds a panel for a module; the caller owns it. */
    using ModuleGUICreator =
        std::function<VoltariumGUI::ModuleGUI*(VoltariumGUI::ModuleServiceProvider* provider, Module* module)>;
    /** Renders the panel of a type into an image twice the panel's size, or answers null when the type has no
        module or no panel. */
    using PanelImageRenderer = std::function<std::shared_ptr<const juce::Image>(const std::string& typeName)>;

    /** The process-wide factory mutex handle, made on first use; null once the process has destroyed it at exit
        (then the operations proceed without locking). */
    static orx::MutexHandle GetLock();

    /** The process-wide registry, made empty on first use. */
    static ModuleFactory& GetInstance();

    /** A private, empty registry; the process uses GetInstance. */
    ModuleFactory() = default;
    ModuleFactory(const ModuleFactory&) = delete;
    ModuleFactory& operator=(const ModuleFactory&) = delete;

    /** Registers module class T under typeName with its source file's creator function. */
    template <class T>
    void RegisterModuleType(T* (*create)(SynthState&), const std::string& typeName, const std::string& displayName,
                            const std::string& imageName, const std::string& collection,
                            const std::vector<std::string>& categories, int stateVersion)
    {
        RegisterModuleTypeImp([create](SynthState& state) -> Module* { return create(state); }, typeName, displayName,
                              imageName, collection, categories, stateVersion);
    }

    /** A second registration of a name prints "RegisterModuleTypeImp: trying to register module type with name %s,
        but it already exists." and stores nothing: the first one stays whole. Categories and the collection list
        the name in registration order. The image name is kept with the type; no operation reads it back. */
    void RegisterModuleTypeImp(ModuleCreator creator, const std::string& typeName, const std::string& displayName,
                               const std::string& imageName, const std::string& collection,
                               const std::vector<std::string>& categories, int stateVersion);

    /** Registers panel class TGUI, constructed from (provider, module), for typeName. The creator also lets the new
        panel index its controls. */
    template <class TGUI>
    void RegisterModuleGUI(const std::string& typeName)
    {
        RegisterModuleGUIImp(
            [](VoltariumGUI::ModuleServiceProvider* provider, Module* module) -> VoltariumGUI::ModuleGUI* {
                TGUI* panel = new TGUI(provider, module);
                panel->RegisterControls();
                return panel;
            },
            typeName);
    }

    /** A second panel creator for a name prints a message and is dropped; the first stays. */
    void RegisterModuleGUIImp(ModuleGUICreator creator, const std::string& typeName);

    /** Maps a former type name to a registered one. Refused, with one line, when the type is not registered, the
        alias is itself a type, or the alias is already defined; an alias never points at another alias. */
    void AddTypeAlias(const std::string& alias, const std::string& typeName);

    /** Creates a module of the type (or of the type an alias names) in the graph: creator, then type name and state
        version stored, PostCreate, and SynthState::AddModule. Returns the creator's reference, or null with
        "CreateModule: module type %s does not exist." when the name is unknown. Holds the factory lock, which is
        taken before the graph's lock. */
    Module* CreateModule(const std::string& typeName, SynthState& state);

    /** The panel of the type (aliases followed), or null with a message when no panel creator is registered. */
    VoltariumGUI::ModuleGUI* CreateModuleGUI(const std::string& typeName, VoltariumGUI::ModuleServiceProvider* provider,
                                             Module* module);

    /** True for a registered type or an alias. */
    bool TypeExists(const std::string& typeName) const;

    /** True when a panel creator is registered under exactly this name (aliases are not followed). */
    bool HasModuleGUI(const std::string& typeName) const;

    /** Names of the non-empty categories (collections) not beginning with "_", in the table's own order. */
    std::vector<std::string> GetCategories() const;
    std::vector<std::string> GetCollections() const;

    /** Copy of a category's (collection's) type names in registration order; empty for an unknown name. */
    std::vector<std::string> GetTypeNamesForCategory(const std::string& category) const;
    std::vector<std::string> GetTypeNamesForCollection(const std::string& collection) const;

    /** Display name of a registered type (aliases are not followed); otherwise a message and an empty string. */
    std::string GetNiceNameForTypeName(const std::string& typeName) const;

    /** Installs the renderer of panel images; an empty one removes it. Images made so far stay. */
    void SetPanelImageRenderer(PanelImageRenderer renderer);
    bool HasPanelImageRenderer() const;

    /** The panel image of the type (an alias is rendered as its target and kept under the alias), rendered on
        the first request and kept until the process ends: the pointer stays valid and the image unchanged for
        as long as the registry lives, so callers may hand it on without taking ownership. A type without an
        image prints "GetImageForTypeName: module type %s does not exist." and answers null; a later request
        tries again. Message thread (the renderer builds a panel). */
    const juce::Image* GetImageForTypeName(const std::string& typeName);

private:
    using NameLists = std::unordered_map<std::string, std::vector<std::string>>;

    static std::vector<std::string> ListedNames(const NameLists& lists);
    static std::vector<std::string> NamesIn(const NameLists& lists, const std::string& name);

    std::unordered_map<std::string, ModuleCreator> _moduleCreators;
    std::unordered_map<std::string, ModuleGUICreator> _moduleGUICreators;
    NameLists _collections;
    NameLists _categories;
    std::unordered_map<std::string, int> _stateVersions;
    std::unordered_map<std::string, std::string> _displayNames;
    std::unordered_map<std::string, std::string> _imageNames;
    std::unordered_map<std::string, std::string> _aliases;
    PanelImageRenderer _panelImageRenderer;
    /** Never erased: map nodes keep their address, so handed-out pointers stay valid. */
    std::unordered_map<std::string, std::shared_ptr<const juce::Image>> _panelImages;
};

} // namespace Voltarium
