// Every listed definition loaded by a real module panel over a real module, with the caches pointed at the build
// tree's data folders: every control is made and bound by port name and every image and font it asks for is
// found, without one line on the error stream. Each panel is then drawn at 1x and 2x into screenshots/panels/.

#include "gui/panel_data/panel_definitions.h"

#include "panel_list.h"

#include "core/module.h"
#include "core/module_factory.h"
#include "core/undo_redo_manager.h"
#include "gui/cables/connection_handler.h"
#include "gui/definitions/gui_definition_folders.h"
#include "gui/panel/module_gui.h"
#include "gui/services/control_timer.h"
#include "gui/services/module_service_provider.h"
#include "resources/data_files/font_factory.h"
#include "resources/data_files/image_factory.h"
#include "support/screenshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace VoltariumArt
{
void PrintTo(const PanelEntry& panel, std::ostream* out);
}

namespace VoltariumTest
{
namespace
{

using VoltariumArt::PanelEntry;

/** A panel that only loads one definition, so that the definition alone is judged. Placeholders are the panel
    classes' own business and are left empty here. */
class DefinitionPanel : public VoltariumGUI::ModuleGUI
{
public:
    DefinitionPanel(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module, const PanelEntry& entry)
        : ModuleGUI(provider, module, entry.width, entry.height == VoltariumArt::kSmallRowHeight)
    {
        LoadGUIDefinition(entry.definition, false);
    }

    void HandlePlaceholder(VoltariumGUI::SketchControlPlaceholder*, int, int, int, int) override {}
};

class Snapshots : public Voltarium::UndoRedoManager
{
protected:
    Snapshot GetFullPatch() override { return std::make_shared<orx::Llon>(0.0); }
};

/** What a rack offers a panel: cables and an undo manager. */
class Services : public VoltariumGUI::ModuleServiceProvider
{
public:
    bool HasConnectionHandler() const override { return true; }
    VoltariumGUI::ConnectionHandler* GetConnectionHandler() override { return &cables; }
    Voltarium::UndoRedoManager* GetUndoRedoManager() override { return &undo; }

    Snapshots undo;
    VoltariumGUI::ConnectionHandler cables{nullptr};
};

class DefinitionPanels : public testing::TestWithParam<PanelEntry>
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

void Shoot(juce::Component& panel, const std::string& name, float scale)
{
    const juce::Image shot = kx4::testing::ShootComponent(panel, "panels/" + name, scale);
    // The panel image fills the picture: its bottom-right corner is opaque.
    EXPECT_EQ(shot.getPixelAt(shot.getWidth() - 2, shot.getHeight() - 2).getAlpha(), 255) << name;
}

TEST_P(DefinitionPanels, LoadWithEveryControlBoundAndEveryImageFoundThenDraw)
{
    const PanelEntry& entry = GetParam();
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(entry.moduleType, state);
    ASSERT_NE(module, nullptr) << entry.moduleType;
    module->Release();

    testing::internal::CaptureStderr();
    auto panel = std::make_unique<DefinitionPanel>(&services, module, entry);
    panel->RegisterControls();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "") << entry.definition;

    // The panel takes its size from its image; every record became a control of the panel.
    EXPECT_EQ(panel->getWidth(), entry.width);
    EXPECT_EQ(panel->getHeight(), entry.height);
    std::size_t placeholders = 0;
    for (const DefinitionRecord& record : ReadDefinition(entry.definition))
        placeholders += record.type == "placeholder" ? 1 : 0;
    EXPECT_EQ(panel->GetControlList().size() + placeholders, ReadDefinition(entry.definition).size());

    // One control tick, as the rack gives every tick, lets the displays show their values.
    for (juce::Component* control : panel->GetControlList())
    {
        if (auto* ticking = dynamic_cast<VoltariumGUI::ControlTimer*>(control))
            ticking->ControlTimerTick();
    }
    Shoot(*panel, entry.definition + "-1x.png", 1.0f);
    Shoot(*panel, entry.definition + "-2x.png", 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Panels, DefinitionPanels, testing::ValuesIn(VoltariumArt::GetPanelList()),
                         [](const testing::TestParamInfo<PanelEntry>& info) {
                             std::string name;
                             for (char c : info.param.definition)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
} // namespace VoltariumTest
