/*
 * Builds and owns one open patch: the module graph, the rack view with its panels, the separately
 * held special modules and the links to host parameters. The constructor fills the graph from
 * patch text or with four default modules, and only then joins host parameters and audio paths,
 * because those steps need the modules to exist. CreateModuleInRack takes a module from the
 * factory through id, stored values and panel into a rack row, undoing the earlier steps when a
 * later one is refused. Other methods find modules again by type in row 0 or by searching the
 * panels. Panels refer to modules, so teardown deletes panels first.
 */
#include "engine/document.h"

#include <stdexcept>

#include "core/build_variant.h"
#include "core/module.h"
#include "core/module_factory.h"
#include "engine/host_parameter_links.h"
#include "engine/host_parameter_map.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"
#include "gui/services/module_service_provider.h"
#include "platform/os/os_log.h"
#include "platform/os/os_random.h"

namespace Voltarium
{

Document::Document(double sampleRate, const std::string& patchText, UndoRedoManager* undoManager,
                   const ProgramInfo& programInfo, PanelMaker panelMaker)
    : _state(static_cast<float>(sampleRate)), _panelMaker(std::move(panelMaker)), _programName(programInfo.name),
      _programVersion(programInfo.version), _ids(kx4::os::SecureRandom32()),
      _rackSystem(std::make_unique<VoltariumGUI::RackSystem>(&_state, kRackRows, kRackWidth, undoManager)),
      _specialServices(std::make_unique<VoltariumGUI::ModuleServiceProvider>())
{
    // The try covers only the body. If a member initialiser throws, no special module exists yet,
    // so there is nothing for the handler to release.
    try
    {
        // The output module's panel picks its effect-build look from this flag.
        _rackSystem->SetEffectBuild(IsEffectBuild());
        // The delegate, handler and listener are connected before the first module is created, so
        // a panel removed while a patch loads already gives its module's id back.
        _automationHandler.SetDelegate(&_automationDelegate);
        _rackSystem->SetAutomationHandler(&_automationHandler);
        // However a panel leaves the rack view (its menu, a drag not dropped, a repair), its module's id goes.
        _rackSystem->SetModuleRemovedListener([this](const Module* module) { _ids.Forget(module); });

        if (!patchText.empty())
            Deserialize(patchText);
        else
            CreateDefaultModules();
        // A patch that could not be read is only reported, and thrown away: it is joined to nothing, so nothing is
        // said about modules it lacks.
        if (HasErrors())
            return;

        // Each step looks up its module in row 0, so this has to follow the loading above; run
        // earlier, it would find nothing and only log.
        SetupHostParameters();
        CreateInputOutputPaths();
    }
    catch (...)
    {
        // The members go in reverse order after this; the special modules are the destructor's own step.
        ReleaseSpecialModules();
        // The destructor does not run for an object whose constructor throws, which is why the
        // release is repeated in this handler.
        throw;
    }
}

Document::~Document()
{
    ReleaseSpecialModules();
    // Then, by member order: special services, rack view (all rack panels), automation handler, ids, records,
    // and the graph last, which frees every module. Panels therefore always go before their modules.
}

void Document::StartTicking()
{
    _rackSystem->StartTicking();
    _specialServices->StartTicking();
}

void Document::StopTicking()
{
    _rackSystem->StopTicking();
    _specialServices->StopTicking();
}

// Deletes the special panels before releasing the modules they show. Freed pointers are set to
// null, so a second call finds nothing left to free.
void Document::ReleaseSpecialModules() noexcept
{
    for (auto& [module, panel] : _specialModuleGUIs)
    {
        delete panel;
        panel = nullptr;
    }
    // The loop goes over the addresses of the members rather than their values, so that each slot
    // can be cleared after its reference is dropped.
    for (Module** slot : {&_special.midiInput, &_special.keyboard, &_special.audioIn, &_special.dryWet, &_special.delay,
                          &_special.reverb, &_special.limiter, &_special.audioOut})
    {
        if (*slot != nullptr)
            (*slot)->Release();
        *slot = nullptr;
    }
}

void Document::CreateDefaultModules()
{
    // All four have one-unit panels, so the rack view puts them into row 0 in this order.
    const char* inputType = IsEffectBuild() ? "StereoAudioIn" : "MasterMidiToCV";
    for (const char* type : {inputType, "StereoAudioOut", "Macros4Small", "MasterClock"})
        CreateModuleInRack(type, kAnyRack, kAppend);
}

ModuleFactory& Document::GetModuleFactory()
{
    return ModuleFactory::GetInstance();
}

// Has three outcomes: the placed module; null with kNoSpaceLeft when the rack view refuses the
// panel; or an exception when the type yields no module or no panel. On success, `result` carries
// what LoadUserValues reported, or kLoadGood when no values were given.
Module* Document::CreateModuleInRack(const std::string& type, std::int64_t rack, std::int64_t position,
                                     const UserValues* values, std::int32_t* result)
{
    if (result != nullptr)
        *result = kLoadGood;
    ModuleFactory& factory = GetModuleFactory();
    Module* module = factory.CreateModule(type, _state);
    if (module == nullptr)
        throw std::runtime_error("Could not create module of type " + type);
    module->Release(); // the graph holds its own references
    GenerateIdForModule(module);

    if (values != nullptr)
    {
        // Values are loaded before the panel is made, so the panel is built on a module that
        // already holds them.
        const LoadResult loaded = module->LoadUserValues(*values);
        if (result != nullptr)
            *result = loaded;
    }

    VoltariumGUI::ModuleGUI* panel = MakePanel(type, _rackSystem.get(), module);
    if (panel == nullptr)
    {
        DiscardModule(module);
        throw std::runtime_error("Could not create module GUI for type " + type);
    }
    // A negative position turns into the largest size_t, an index beyond the end of any row, while
    // 3 stays 3.
    const std::size_t at = position < 0 ? ~std::size_t{0} : static_cast<std::size_t>(position);
    if (!_rackSystem->AddToRack(panel, static_cast<int>(rack), at, _loadingPatch))
    {
        // A refused panel still belongs to this method. It goes before its module, which
        // DiscardModule may free.
        delete panel;
        DiscardModule(module);
        if (result != nullptr)
            *result = kNoSpaceLeft;
        return nullptr;
    }
    return module;
}

// A panel maker passed to the constructor takes precedence over the factory. Either may return
// null, which CreateModuleInRack checks for.
VoltariumGUI::ModuleGUI* Document::MakePanel(const std::string& type, VoltariumGUI::ModuleServiceProvider* provider,
                                             Module* module)
{
    if (_panelMaker)
        return _panelMaker(type, provider, module);
    return GetModuleFactory().CreateModuleGUI(type, provider, module);
}

// The id is dropped while the pointer is still valid. ReleaseUnusedModules may then free the
// module, so callers must not touch it afterwards.
void Document::DiscardModule(Module* module)
{
    _ids.Forget(module);
    _state.RemoveModule(module);
    _state.ReleaseUnusedModules();
}

VoltariumGUI::ModuleGUI* Document::FindModuleInSmallRack(const std::string& type) const
{
    // Only a rack view whose first one-unit row is row 0 has the system modules there.
    bool rowZeroIsSmall = false;
    for (std::size_t row = 0; row < _rackSystem->GetNumRacks(); ++row)
    {
        if (_rackSystem->IsOneURack(row))
        {
            // The search stops at the first one-unit row, whichever it is. If that is row 2, the
            // flag stays false and the method returns null without looking at any panel.
            rowZeroIsSmall = row == 0;
            break;
        }
    }
    if (!rowZeroIsSmall)
        return nullptr;
    // Type names must match exactly, and with two modules of one type the first in the row wins.
    for (VoltariumGUI::ModuleGUI* panel : _rackSystem->GetModulesInRack(0))
    {
        if (panel != nullptr && panel->GetModule() != nullptr && panel->GetModule()->GetTypeName() == type)
            return panel;
    }
    return nullptr;
}

Module* Document::FindRowZeroModule(const std::string& type) const
{
    VoltariumGUI::ModuleGUI* panel = FindModuleInSmallRack(type);
    return panel != nullptr ? panel->GetModule() : nullptr;
}

VoltariumGUI::ModuleGUI* Document::FindPanel(const Module* module) const
{
    // Without this test, a null argument would match the first panel that has no module.
    if (module == nullptr)
        return nullptr;
    // The return type is spelled out because the two returns, a ModuleGUI pointer and nullptr,
    // would otherwise deduce different types.
    auto findIn = [module](const std::vector<VoltariumGUI::ModuleGUI*>& panels) -> VoltariumGUI::ModuleGUI* {
        for (VoltariumGUI::ModuleGUI* panel : panels)
            if (panel != nullptr && panel->GetModule() == module)
                return panel;
        return nullptr;
    };
    for (std::size_t row = 0; row < _rackSystem->GetNumRacks(); ++row)
        if (VoltariumGUI::ModuleGUI* panel = findIn(_rackSystem->GetModulesInRack(row)))
            return panel;
    if (VoltariumGUI::Rack* staging = _rackSystem->GetStagingRack())
        return findIn(staging->GetPanels());
    return nullptr;
}

void Document::ScrollModuleIntoView(const Module* module)
{
    VoltariumGUI::ModuleGUI* panel = FindPanel(module);
    if (panel == nullptr || panel->getParentComponent() == nullptr)
        return;
    juce::Point<int> position = panel->getPosition();
    juce::Component* component = panel->getParentComponent();
    juce::Viewport* viewport = nullptr;
    // The assignment inside the condition ends the walk at the nearest enclosing viewport, before
    // that viewport's own position is added.
    while (component != nullptr && (viewport = dynamic_cast<juce::Viewport*>(component)) == nullptr)
    {
        position += component->getPosition();
        component = component->getParentComponent();
    }
    if (viewport == nullptr)
        return;
    // The walk passed the viewport's content holder and content component; their offset is the view position.
    if (juce::Component* content = viewport->getViewedComponent())
        position -= content->getPosition();
    const juce::Rectangle<int> visible = viewport->getViewArea();
    const int w = panel->getWidth();
    const int h = panel->getHeight();
    // A panel that is only partly visible fails this test and is centred like a hidden one.
    if (visible.getX() <= position.x && visible.getY() <= position.y && position.x + w <= visible.getRight() &&
        position.y + h <= visible.getBottom())
        return;
    // Puts the panel's centre at the centre of the view. A 120 x 380 panel at (100, 1000) in an
    // 800 x 600 view gives x = 100 + 60 - 400 = -240 and y = 1000 + 190 - 300 = 890; JUCE limits
    // the negative x to the content's edge.
    viewport->setViewPosition(position.x + w / 2 - visible.getWidth() / 2,
                              position.y + h / 2 - visible.getHeight() / 2);
}

// Null comes back for a path other than these three, for a module that was not created and for one
// without a panel. The document keeps ownership, since ReleaseSpecialModules deletes the panel.
juce::Component* Document::GetSpecialModuleGUI(const std::string& path) const
{
    Module* module = nullptr;
    if (path == "Effect/Reverb")
        module = _special.reverb;
    else if (path == "Effect/Delay")
        module = _special.delay;
    else if (path == "Keyboard/Small")
        module = _special.keyboard;
    if (module == nullptr)
        return nullptr;
    const auto found = _specialModuleGUIs.find(module);
    return found != _specialModuleGUIs.end() ? found->second : nullptr;
}

void Document::SetSampleRate(double sampleRate)
{
    // The block length is worked out from the narrowed rate, so both arguments describe the same
    // value.
    const float rate = static_cast<float>(sampleRate);
    _state.SetSampleRate(rate, SynthState::BlockLengthForRate(rate));
}

// Zero also stands for "no such input": a build other than the effect build, or a row 0 without
// the module.
float Document::GetInputGain() const
{
    if (!IsEffectBuild())
        return 0.0f;
    Module* input = FindRowZeroModule("StereoAudioIn");
    return input != nullptr ? input->GetInputValue("inGain") : 0.0f;
}

void Document::SetInputGain(float gain)
{
    if (!IsEffectBuild())
        return;
    // Looks up the panel rather than just the module, because its controls have to be refreshed
    // once the new value is stored.
    VoltariumGUI::ModuleGUI* panel = FindModuleInSmallRack("StereoAudioIn");
    if (panel == nullptr || panel->GetModule() == nullptr)
        return;
    panel->GetModule()->SetInputValue("inGain", gain);
    panel->UpdateAutomatableControls();
}

void Document::SetWireOpacity(float opacity)
{
    VoltariumGUI::ConnectionHandler* cables = _rackSystem->GetConnectionHandler();
    if (cables->GetWireOpacity() == opacity)
        return;
    cables->SetWireOpacity(opacity);
    cables->MarkWiresDirty(true);
}

bool Document::CheckIfControlChanged()
{
    // Both indications are taken, so that neither stays set for the next call.
    const bool rack = _rackSystem->TakeControlChanged();
    const bool special = _specialServices->TakeControlChanged();
    return rack || special;
}

void Document::SetupHostParameters()
{
    for (const HostParameterStep& step : GetHostParameterSteps())
    {
        Module* module = FindRowZeroModule(step.moduleType);
        if (module == nullptr)
        {
            // A missing module costs only its own step; the remaining steps are still linked. The
            // message goes through "%s" so that a percent sign in it is not read as a format.
            kx4::os::LogText("%s", step.missingMessage);
            continue;
        }
        LinkHostParameters(_automationHandler, *module, step);
    }
}

} // namespace Voltarium
