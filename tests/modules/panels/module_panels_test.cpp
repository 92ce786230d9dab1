// The registered module panels: the factory answers a panel for exactly these types, and each one, built against
// a real module with the caches on the build tree's data folders, binds every control of its definition, finds
// every image and font, and configures its controls by name, all without one message on the error stream.

#include "core/module.h"
#include "core/module_factory.h"
#include "core/update_group.h"
#include "gui/sketch/sketch_control.h"
#include "core/undo_redo_manager.h"
#include "gui/cables/connection_handler.h"
#include "gui/definitions/gui_definition_folders.h"
#include "gui/panel/module_gui.h"
#include "gui/services/module_service_provider.h"
#include "lua_host/data_files/font_factory.h"
#include "lua_host/data_files/image_factory.h"
#include "modules/panels/gate_cv_sequencer8_gui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{

struct PanelCase
{
    const char* type;
    int width;
    int height;
    const char* helpPage;
};

// Full-height panels are 345 high, those of the small row 138; a panel of the small row built with width 0 takes
// its width from its image.
const PanelCase kPanels[] = {
    {"Macros4Small", 176, 138, "macros"},
    {"Voltage4", 60, 345, "voltage-source"},
    {"LFO", 100, 345, "lfo"},
    {"ADSR", 120, 345, "adsr"},
    {"SampleAndHold", 60, 345, "sample-and-hold"},
    {"Quantizer", 60, 345, "quantizer"},
    {"MultiLogic", 50, 345, "logic"},
    {"MultiInverter", 50, 345, "inverter"},
    {"Bias", 50, 345, "bias"},
    {"Scale", 50, 345, "scale"},
    {"Compare", 60, 345, "compare"},
    {"SlewLimiter", 60, 345, "slew-limiter"},
    {"Portamento", 50, 345, "glide"},
    {"OutputEffectReverb", 60, 345, "effects"},
    {"MasterMidiToCV", 222, 138, "keyboard"},
    {"StereoAudioIn", 140, 138, "input"},
    {"Crossfader2Ch", 330, 138, "crossfader"},
    {"MicroLP2Ch", 200, 138, "micro-filters"},
    {"MicroHP2Ch", 200, 138, "micro-filters"},
    {"MicroBP2Ch", 200, 138, "micro-filters"},
    {"MicroNotch2Ch", 200, 138, "micro-filters"},
    {"MicroAP2Ch", 200, 138, "micro-filters"},
    {"EqFilter2Ch", 232, 138, "eq-filter"},
    {"ThreeBandSplitter2Ch", 250, 138, "three-band-splitter"},
    {"SVF2Ch", 160, 345, "state-variable-filter"},
    {"Saturator2Ch", 286, 138, "saturator"},
    {"LPG", 160, 345, "lpg"},
    {"VCA2Ch", 80, 345, "vca"},
    {"Panner", 152, 138, "panner"},
    {"MasterClock", 240, 138, "master-clock"},
    {"Clock", 160, 345, "clock"},
    {"GateSequencer8", 140, 345, "gate-sequencer"},
    {"GateCVSequencer8", 140, 345, "gate-cv-sequencer"},
    {"CompactVCO", 100, 345, "compact-vco"},
    {"ClassicVCO", 160, 345, "classic-vco"},
    {"NoiseSource", 100, 345, "noise"},
    {"Pulse", 160, 345, "pulse"},
    {"OutputEffectDelay", 60, 345, "effects"},
    {"StereoAudioOut", 320, 138, "output"},
};

juce::File DataFolder(const char* name)
{
    return juce::File(VOLTARIUM_DATA_DIR).getChildFile(name);
}

class Snapshots : public Voltarium::UndoRedoManager
{
protected:
    Snapshot GetFullPatch() override { return std::make_shared<orx::Llon>(0.0); }
};

class Services : public VoltariumGUI::ModuleServiceProvider
{
public:
    bool HasConnectionHandler() const override { return true; }
    VoltariumGUI::ConnectionHandler* GetConnectionHandler() override { return &cables; }
    Voltarium::UndoRedoManager* GetUndoRedoManager() override { return &undo; }

    Snapshots undo;
    VoltariumGUI::ConnectionHandler cables{nullptr};
};

class ModulePanels : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        VoltariumGUI::GUIDefinitionFolders::SetDefaultFolder(DataFolder("Modules").getFullPathName().toStdString());
        ImageFactory::SetBitmapPath(DataFolder("Bitmaps").getFullPathName());
        FontFactory::SetFontPath(DataFolder("Fonts").getFullPathName());
    }

    juce::ScopedJuceInitialiser_GUI gui;
    Voltarium::SynthState state{48000.0f};
    Services services;
};

TEST_F(ModulePanels, TheFactoryAnswersAPanelForExactlyThePanelledTypes)
{
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    std::vector<std::string> collections = factory.GetCollections();
    collections.push_back("_INTERNAL_");
    std::set<std::string> panelled;
    for (const std::string& collection : collections)
    {
        for (const std::string& type : factory.GetTypeNamesForCollection(collection))
        {
            if (factory.HasModuleGUI(type))
                panelled.insert(type);
        }
    }
    std::set<std::string> expected;
    for (const PanelCase& panel : kPanels)
        expected.insert(panel.type);
    EXPECT_EQ(panelled, expected);
}

TEST_F(ModulePanels, EachPanelBindsItsWholeDefinitionAgainstARealModule)
{
    for (const PanelCase& c : kPanels)
    {
        SCOPED_TRACE(c.type);
        Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(c.type, state);
        ASSERT_NE(module, nullptr);
        module->Release();

        testing::internal::CaptureStderr();
        std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
            Voltarium::ModuleFactory::GetInstance().CreateModuleGUI(c.type, &services, module));
        const std::string messages = testing::internal::GetCapturedStderr();
        ASSERT_NE(panel, nullptr);
        // No dummy control, no missing port, image or font, no "error in GUI definition".
        EXPECT_EQ(messages, "");
        EXPECT_TRUE(panel->GetPanelImage().isValid());
        EXPECT_EQ(panel->getWidth(), c.width);
        EXPECT_EQ(panel->getHeight(), c.height);
        EXPECT_EQ(panel->GetHelpAddress(),
                  std::string("https://manual.orrexa.com/voltarium-kx4/modules/") + c.helpPage + "/");
        EXPECT_FALSE(panel->GetControlList().empty());
    }
}

TEST_F(ModulePanels, TheOutputReverbPanelHasNoMoveStrip)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("OutputEffectReverb", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("OutputEffectReverb", &services, module));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetHandleHeight(), 0);
}

TEST_F(ModulePanels, TheOutputDelayPanelHasNoMoveStrip)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("OutputEffectDelay", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("OutputEffectDelay", &services, module));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetHandleHeight(), 0);
}

TEST_F(ModulePanels, TheCVSequencerShowsItsRangeInVoltsOrNotes)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("GateCVSequencer8", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("GateCVSequencer8", &services, module));
    auto* sequencer = dynamic_cast<VoltariumGUI::GateCVSequencer8GUI*>(panel.get());
    ASSERT_NE(sequencer, nullptr);
    EXPECT_EQ(sequencer->GetRangeText(), "-5.000/5.000");

    // Switching quantisation on turns the label into note names.
    auto* quantize = dynamic_cast<orx::UpdateGroupMember*>(sequencer->Get("inQuantize"));
    ASSERT_NE(quantize, nullptr);
    *module->GetCVInputValuePointer("inQuantize") = 10.0f;
    quantize->NotifyValueChanged(false);
    EXPECT_NE(sequencer->GetRangeText(), "-5.000/5.000");
    EXPECT_TRUE(sequencer->GetRangeText().contains("/"));
}

} // namespace
