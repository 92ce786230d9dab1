#pragma once

// Documents of the build under test, built the way the engine builds them, with the framework's GUI side running
// on this thread (the message thread of the test).

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "core/module.h"
#include "engine/document.h"
#include "engine/support/build_data_folders.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"

namespace EngineTest
{

inline const Voltarium::Document::ProgramInfo kProgram{"Voltarium KX-4", 0x20002};

class DocumentTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gui = new juce::ScopedJuceInitialiser_GUI();
        UseBuildDataFolders();
    }
    static void TearDownTestSuite()
    {
        delete gui;
        gui = nullptr;
    }

    /** A new document; what it wrote to the error stream while it was built goes to `err`. */
    static std::unique_ptr<Voltarium::Document> Build(const std::string& patchText = "", double rate = 48000.0,
                                                      std::string* err = nullptr)
    {
        testing::internal::CaptureStderr();
        auto document = std::make_unique<Voltarium::Document>(rate, patchText, nullptr, kProgram);
        const std::string written = testing::internal::GetCapturedStderr();
        if (err != nullptr)
            *err = written;
        return document;
    }

    /** The type names of a row's modules, left to right. */
    static std::vector<std::string> RowTypes(Voltarium::Document& document, std::size_t row)
    {
        std::vector<std::string> types;
        for (VoltariumGUI::ModuleGUI* panel : document.GetRackSystem().GetModulesInRack(row))
            types.push_back(panel->GetModule()->GetTypeName());
        return types;
    }

    static Voltarium::Module& RowZero(Voltarium::Document& document, const std::string& type)
    {
        VoltariumGUI::ModuleGUI* panel = document.FindModuleInSmallRack(type);
        EXPECT_NE(panel, nullptr) << type;
        if (panel == nullptr)
            std::abort();
        return *panel->GetModule();
    }

    static juce::ScopedJuceInitialiser_GUI* gui;
};

inline juce::ScopedJuceInitialiser_GUI* DocumentTest::gui = nullptr;

} // namespace EngineTest
