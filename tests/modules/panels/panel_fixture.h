#pragma once

// What the panel tests share: the caches on the build tree's data folders, and a provider that offers what a rack
// offers a panel (cables and an undo manager).

#include "core/module.h"
#include "core/module_factory.h"
#include "core/undo_redo_manager.h"
#include "gui/cables/connection_handler.h"
#include "gui/definitions/gui_definition_folders.h"
#include "gui/panel/module_gui.h"
#include "gui/services/module_service_provider.h"
#include "resources/data_files/font_factory.h"
#include "resources/data_files/image_factory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PanelTest
{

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

class PanelFixture : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const juce::File data(VOLTARIUM_DATA_DIR);
        VoltariumGUI::GUIDefinitionFolders::SetDefaultFolder(
            data.getChildFile("Modules").getFullPathName().toStdString());
        ImageFactory::SetBitmapPath(data.getChildFile("Bitmaps").getFullPathName());
        FontFactory::SetFontPath(data.getChildFile("Fonts").getFullPathName());
    }

    /** A module of the type in the fixture's graph; the graph holds it. */
    Voltarium::Module* MakeModule(const std::string& type)
    {
        Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(type, state);
        if (module != nullptr)
            module->Release();
        return module;
    }

    /** The registered panel of the type over a new module of that type. */
    std::unique_ptr<VoltariumGUI::ModuleGUI> MakePanel(const std::string& type)
    {
        Voltarium::Module* module = MakeModule(type);
        if (module == nullptr)
            return nullptr;
        return std::unique_ptr<VoltariumGUI::ModuleGUI>(
            Voltarium::ModuleFactory::GetInstance().CreateModuleGUI(type, &services, module));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    Voltarium::SynthState state{48000.0f};
    Services services;
};

} // namespace PanelTest
