// The document's part of the fixed input and output path: creating the hidden special modules, finding the
// row-0 modules they join, and the effects' saved settings. The wires themselves are in fixed_path.cpp.

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/build_variant.h"
#include "core/module.h"
#include "core/module_factory.h"
#include "engine/document.h"
#include "engine/output_effect_records.h"
#include "gui/cables/connection_handler.h"
#include "gui/panel/effect_amount_links.h"
#include "gui/panel/module_gui.h"

namespace Voltarium
{

namespace
{

VoltariumGUI::ModuleGUI* PanelOf(const std::map<Module*, VoltariumGUI::ModuleGUI*>& panels, Module* module)
{
    const auto found = panels.find(module);
    return found != panels.end() ? found->second : nullptr;
}

} // namespace

Module* Document::CreateSpecialModule(const std::string& type, const orx::Llon* record)
{
    ModuleFactory& factory = GetModuleFactory();
    const std::vector<std::string> specialTypes = factory.GetTypeNamesForCategory("_SPECIAL_");
    if (std::find(specialTypes.begin(), specialTypes.end(), type) == specialTypes.end())
        throw std::runtime_error("Module type " + type + " is not a special module.");
    Module* module = factory.CreateModule(type, _state);
    if (module == nullptr)
        throw std::runtime_error("Could not create module of type " + type);
    // The creation's reference becomes the caller's: the slot it is stored in holds it.
    try
    {
        if (record != nullptr && record->IsTable())
            ApplyOutputEffectRecord(*module, *record, _loadMessages);
        if (_panelMaker || factory.HasModuleGUI(type))
        {
            if (VoltariumGUI::ModuleGUI* panel = MakePanel(type, _specialServices.get(), module))
                _specialModuleGUIs[module] = panel;
        }
        // Neither drawn as cables nor saved as wires: the fixed path is built anew with every document.
        module->AddTag(VoltariumGUI::ConnectionHandler::kIgnoredTag);
        GenerateIdForModule(module);
    }
    catch (...)
    {
        module->Release();
        throw;
    }
    return module;
}

RowZeroModules Document::FindRowZeroModules() const
{
    RowZeroModules row0;
    row0.midiToCV = FindRowZeroModule("MasterMidiToCV");
    row0.audioIn = FindRowZeroModule("StereoAudioIn");
    row0.audioOut = FindRowZeroModule("StereoAudioOut");
    row0.clock = FindRowZeroModule("MasterClock");
    return row0;
}

void Document::CreateInputOutputPaths()
{
    _special.audioOut = CreateSpecialModule("InternalStereoAudioOut", nullptr);
    _special.limiter = CreateSpecialModule("InternalOutputLevelLimiter", nullptr);
    if (IsEffectBuild())
    {
        _special.audioIn = CreateSpecialModule("InternalStereoAudioIn", nullptr);
        _special.dryWet = CreateSpecialModule("InternalEffectDryWet", nullptr);
    }
    else
    {
        _special.midiInput = CreateSpecialModule("VoltariumMidiInput", nullptr);
        _special.keyboard = CreateSpecialModule("OnScreenSmallKeyboard", nullptr);
        WireMidiPath(_state, _special, FindRowZeroModules());
    }

    const OutputEffectRecords records = OutputEffectRecords::Find(_effectsRecord, _loadMessages);
    _special.delay = CreateSpecialModule("OutputEffectDelay", records.delay);
    _special.reverb = CreateSpecialModule("OutputEffectReverb", records.reverb);

    const RowZeroModules row0 = FindRowZeroModules();
    if (!WireAudioPath(_state, _special, row0))
        return;
    // The output panel's effect-amount knobs become remote controls of the effects' own amount knobs, whose
    // panels the scripts show elsewhere.
    if (auto* output = dynamic_cast<VoltariumGUI::EffectAmountLinks*>(FindModuleInSmallRack("StereoAudioOut")))
    {
        output->LinkToKnob(0, PanelOf(_specialModuleGUIs, _special.delay), "inWet");
        output->LinkToKnob(1, PanelOf(_specialModuleGUIs, _special.reverb), "inMix");
    }
    WireTempo(_state, _special, row0);
}

} // namespace Voltarium
