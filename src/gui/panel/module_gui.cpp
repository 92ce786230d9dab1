/*
 * Collects a module panel's controls in two stages and takes the panel down in a fixed order.
 * Until RegisterControls runs, Add only lists the controls and RequestTick queues their timers;
 * RegisterControls then files the controls by the interfaces they implement and passes the queue
 * to the provider. The lookups by name read those indexes, so they find nothing earlier. The
 * destructor withdraws cables, ticks and the panel from the provider while the module and the
 * controls still exist, and only then lets go of them.
 */
#include "gui/panel/module_gui.h"

#include "core/module_factory.h"
#include "core/voltarium_module.h"
#include "gui/controls/adjustable_bounds.h"
#include "gui/controls/automatable_control.h"
#include "gui/linking/mmpc_control.h"
#include "gui/services/module_service_provider.h"
#include "platform/os/os_log.h"
#include "resources/look/draw_scaled_image.h"

#include <cstdio>

namespace VoltariumGUI
{

namespace
{

/** Where the manual's module pages live; a page address is this, the page name and "/". */
constexpr const char* kManualAddress = "https://manual.orrexa.com/voltarium-kx4/modules/";

// A free function, because its result goes to a base class constructor, before the panel's own
// members are set.
Voltarium::UndoRedoManager* UndoManagerOf(ModuleServiceProvider* provider)
{
    return provider != nullptr ? provider->GetUndoRedoManager() : nullptr;
}

bool HasAutomationList(const Voltarium::Module* module)
{
    return module != nullptr && module->HasAutomatedInputs();
}

} // namespace

ModuleGUI::ModuleGUI(ModuleServiceProvider* provider, Voltarium::Module* module, int width, bool oneUnitRow)
    : GUIDefinitionLoader(UndoManagerOf(provider)), _module(module), _provider(provider)
{
    // Plain state only: this may run on a document-building thread, where only the provider's deferring
    // operations may touch the framework's message-thread objects.
    setSize(width, oneUnitRow ? kOneUnitPanelHeight : kPanelHeight);
    if (_module != nullptr)
    {
        // This reference is given back in the destructor, so the module lives at least as long as
        // the panel.
        _module->AddRef();
        if (HasAutomationList(_module))
        {
            _automationSetupPending = true;
            // The panel is not complete yet, so this only queues the tick; without a provider it
            // does nothing.
            RequestTick(this);
        }
    }
    if (_provider != nullptr)
    {
        _provider->RegisterModuleGUI(this);
    }
}

ModuleGUI::~ModuleGUI()
{
    if (_provider != nullptr)
    {
        // The cable handler forgets the module's jacks and cables, and the ticks of the panel and its controls
        // stop, before the provider hears that the panel goes.
        if (_module != nullptr && _provider->HasConnectionHandler())
        {
            _provider->GetConnectionHandler()->UnregisterModule(_module);
        }
        // The panel is a timer itself and heads the list. The casts below need living controls, so
        // this has to come before the deletions.
        std::vector<ControlTimer*> timers{this};
        for (juce::Component* control : _controls)
        {
            if (auto* timer = dynamic_cast<ControlTimer*>(control))
            {
                timers.push_back(timer);
            }
        }
        _provider->RemoveControlTimers(timers);
        _provider->UnregisterModuleGUI(this);
    }
    if (_module != nullptr)
    {
        // The module can go only now, because the cable handler was still given its pointer above.
        _module->Release();
        _module = nullptr;
    }
    // The controls' update groups and the automation group let go of the controls in their destructors.
    for (juce::Component* control : _ownedControls)
    {
        // A JUCE component takes itself out of its parent when deleted, so no dead child pointer
        // stays behind on the panel or on a small-mode image.
        delete control;
    }
    _ownedControls.clear();
    for (auto& [name, image] : _smallModeImages)
    {
        delete image;
    }
    _smallModeImages.clear();
    // The loader's controls are still children: take them out before the loader deletes them.
    removeAllChildren();
    _controls.clear();
}

void ModuleGUI::Add(juce::Component* component, bool makeVisible, bool takeOwnership)
{
    if (component == nullptr)
    {
        return;
    }
    // Adding the child below leaves its visible flag alone, so without makeVisible the component
    // keeps the state it came with.
    if (makeVisible)
    {
        component->setVisible(true);
    }
    juce::Component* parent = _currentChildParent;
    if (parent == nullptr)
    {
        parent = this;
    }
    parent->addChildComponent(component);
    if (takeOwnership)
    {
        _ownedControls.push_back(component);
    }
    // Controls the panel does not own are listed too. The destructor casts every pointer in this
    // list, so such a control must still exist when the panel's destructor starts.
    _controls.push_back(component);

    if (auto* timer = dynamic_cast<ControlTimer*>(component))
    {
        RequestTick(timer);
    }
    if (auto* io = dynamic_cast<ConnectionHandler::IOControl*>(component))
    {
        if (_provider != nullptr && _provider->HasConnectionHandler())
        {
            io->SetConnectionHandler(_provider->GetConnectionHandler());
        }
        else
        {
            kx4::os::LogText(
                "ModuleGUI::Add: adding I/O jacks to a module that is not in the rack. Can't initialize "
                "connection handler.\n");
        }
        // The jack gets the module even when there is no cable handler to give it.
        io->SetModule(_module);
    }
}

void ModuleGUI::RegisterControls()
{
    for (juce::Component* control : _controls)
    {
        if (control == nullptr)
        {
            continue;
        }
        if (auto* bounds = dynamic_cast<AdjustableBounds*>(control))
        {
            bounds->AdjustBounds();
        }
        if (auto* io = dynamic_cast<ConnectionHandler::IOControl*>(control))
        {
            _ioControlsByName.try_emplace(io->GetIOName(), io);
        }
        if (auto* linked = dynamic_cast<MMPCControl*>(control))
        {
            std::string id = linked->MMPCGetControlId();
            // The id is copied into the first map before it is moved into the second; the other
            // way round, an empty id would be filed here. A second control with the same id is
            // left out of this map but still gets its entry in the next one.
            _linkedControlsById.try_emplace(id, linked);
            _idsOfLinkedControls[linked] = std::move(id);
            linked->SetMMPCSource(this);
        }
        if (auto* automatable = dynamic_cast<AutomatableControl*>(control))
        {
            _automatableControls.push_back(automatable);
        }
        if (auto* member = dynamic_cast<orx::UpdateGroupMember*>(control); member != nullptr && _provider != nullptr)
        {
            _provider->AddMember(member);
        }
    }
    // The panel is complete: its ticks may start now (see RequestTick).
    _complete = true;
    if (_provider != nullptr)
    {
        // The ticks are passed on in the order they were asked for, so the panel's own comes first
        // when its module has automated inputs.
        for (ControlTimer* timer : _waitingTicks)
        {
            _provider->AddControlTimer(timer);
        }
    }
    _waitingTicks.clear();
}

void ModuleGUI::RequestTick(ControlTimer* timer)
{
    if (_provider == nullptr)
    {
        return;
    }
    // Once the panel is complete, a later request, such as one from a control added afterwards,
    // goes straight to the provider.
    if (_complete)
    {
        _provider->AddControlTimer(timer);
        return;
    }
    _waitingTicks.push_back(timer);
}

ConnectionHandler::IOControl* ModuleGUI::FindIOControl(const std::string& ioName) const
{
    const auto found = _ioControlsByName.find(ioName);
    return found != _ioControlsByName.end() ? found->second : nullptr;
}

MMPCControl* ModuleGUI::FindLinkedControl(const std::string& controlId) const
{
    const auto found = _linkedControlsById.find(controlId);
    return found != _linkedControlsById.end() ? found->second : nullptr;
}

ConnectionHandler::IOControl* ModuleGUI::GetMultiChannelNext(ConnectionHandler::IOControl* io) const
{
    return FindChannel(io, true);
}

ConnectionHandler::IOControl* ModuleGUI::GetMultiChannelPrevious(ConnectionHandler::IOControl* io) const
{
    return FindChannel(io, false);
}

// Follows one link in two steps: the module's table turns the jack's I/O name into the name of the
// neighbouring channel, and the panel's index turns that name into a control. If the first links
// to a name that has no jack on this panel, the result is null. A panel without a module gives
// null silently, while a null jack is logged.
ConnectionHandler::IOControl* ModuleGUI::FindChannel(ConnectionHandler::IOControl* io, bool next) const
{
    if (_module == nullptr)
    {
        return nullptr;
    }
    if (io == nullptr)
    {
        kx4::os::LogText("ModuleGUI::GetMultiChannel%s called with a NULL io.\n", next ? "Next" : "Previous");
        return nullptr;
    }
    const auto& channels = next ? _module->GetNextChannelLinks() : _module->GetPreviousChannelLinks();
    const auto found = channels.find(io->GetIOName());
    return found != channels.end() ? FindIOControl(found->second) : nullptr;
}

Voltarium::UndoRedoManager* ModuleGUI::GetUndoRedoManager() const
{
    return UndoManagerOf(_provider);
}

std::string ModuleGUI::GetDisplayName() const
{
    if (_module == nullptr)
    {
        return "Unknown";
    }
    std::string name = Voltarium::ModuleFactory::GetInstance().GetNiceNameForTypeName(_module->GetTypeName());
    return name.empty() ? "Unknown" : name;
}

void ModuleGUI::SetHelpPage(const std::string& page)
{
    // A page "mixer" adds "mixer/" to the manual's address. The empty page is handled apart, since
    // it would otherwise leave an address ending in a lone extra slash.
    _helpAddress = page.empty() ? std::string() : kManualAddress + page + "/";
}

bool ModuleGUI::IsLinkModifierDown()
{
    return juce::ModifierKeys::currentModifiers.isAltDown();
}

void ModuleGUI::paint(juce::Graphics& g)
{
    // A panel without an image fills itself even when its own image painting is switched off. With
    // an image and the switch off it paints nothing here, which leaves the image to whoever
    // cleared the flag.
    if (!_panelImage.isValid())
    {
        g.fillAll(juce::Colour(kBlankPanelColour));
        return;
    }
    if (_paintsOwnImage)
    {
        DrawScaledImage(g, _panelImage, 0.0f, 0.0f, false);
    }
}

} // namespace VoltariumGUI
