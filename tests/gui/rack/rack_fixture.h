#pragma once

#include "core/llon/llon.h"
#include "core/module_factory.h"
#include "core/module_wrapper.h"
#include "core/synth_state.h"
#include "core/undo_redo_manager.h"
#include "core/voltarium_module.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"
#include "resources/data_files/font_factory.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A rack system of 4 rows of 1600 pixels over a real graph, with an undo manager whose snapshots describe the
// graph as text, so that a test can tell which patch an undo step recorded.

namespace VoltariumGUI::testing
{

/** A module with an audio and a CV input, two outputs and one knob, enough to wire and copy. */
class RackTestDsp final : public nd4::Module<RackTestDsp>
{
public:
    explicit RackTestDsp(float rate) : nd4::Module<RackTestDsp>(rate) {}

    nd4::InputBuffer inAudio{this, "inAudio"};
    nd4::InputVar inPitch{this, "inPitch", 0.0f};
    nd4::InputVar inLevel{this, "inLevel", 0.0f};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::OutputVar outPitch{this, "outPitch", 0.0f};

    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

class RackTestModule final : public Voltarium::ModuleWrapper<RackTestDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareAudioInput("Audio", GetDSP().inAudio);
        DeclareCVInput("Pitch", GetDSP().inPitch);
        DeclareKnob("Level", GetDSP().inLevel, 0.0f, 10.0f, 5.0f);
        DeclareAudioOutput("Audio", GetDSP().outAudio);
        DeclareCVOutput("Pitch", GetDSP().outPitch);
    }
};

/** Test module types: "RackTest" has a panel, "RackTestBare" none. */
inline constexpr const char* kPanelType = "RackTest";
inline constexpr const char* kBareType = "RackTestBare";

/** A bare panel of a chosen size. */
class TestPanel : public ModuleGUI
{
public:
    TestPanel(ModuleServiceProvider* provider, Voltarium::Module* module, int width, int height = 345)
        : ModuleGUI(provider, module, width, height <= 138)
    {
        setSize(width, height);
    }
};

/** The panel the factory builds for the module types the tests duplicate. */
class FactoryPanel : public ModuleGUI
{
public:
    static constexpr int kWidth = 120;

    FactoryPanel(ModuleServiceProvider* provider, Voltarium::Module* module)
        : ModuleGUI(provider, module, kWidth, false)
    {}
};

/** An undo manager whose patch is a text listing the graph's modules by type and its cables. */
class GraphUndo : public Voltarium::UndoRedoManager
{
public:
    explicit GraphUndo(Voltarium::SynthState& state) : _state(state) {}

    /** The graph as the snapshots describe it: live module types, sorted, then the cables, sorted. */
    std::string Describe() const
    {
        std::vector<std::string> lines;
        for (const Voltarium::Connection& c : _state.GetAllConnections())
        {
            lines.push_back(c.producer->GetTypeName() + "." + c.output + " -> " + c.consumer->GetTypeName() + "." +
                            c.input + ":" + std::to_string(c.modulationIndex));
        }
        std::sort(lines.begin(), lines.end());
        std::string text = "modules " + std::to_string(_state.GetModuleCount()) + "\n";
        for (const std::string& line : lines)
        {
            text += line + "\n";
        }
        return text;
    }

    std::vector<std::string> applied;

protected:
    Snapshot GetFullPatch() override { return std::make_shared<orx::Llon>(Describe()); }
    void SetFullPatch(Snapshot patch) override { applied.push_back(patch->string); }

private:
    Voltarium::SynthState& _state;
};

class RackFixture : public ::testing::Test
{
protected:
    static constexpr int kRows = 4;
    static constexpr int kWidth = 1600;

    RackFixture() : undo(state)
    {
        ProvideMenuFont();
        RegisterFactoryPanels();
        rack = std::make_unique<RackSystem>(&state, kRows, kWidth, &undo);
    }

    /** The rack's menu look takes its font from the font folder, laid out as the product does. */
    static void ProvideMenuFont()
    {
        static const kx4::testing::TempDataFolder fonts;
        static const bool provided = [] {
            juce::File("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf")
                .copyFileTo(fonts.Root().getChildFile("Roboto-Droid-Medium.ttf"));
            FontFactory::SetFontPath(fonts.Path());
            return true;
        }();
        (void)provided;
    }

    static void RegisterFactoryPanels()
    {
        static const bool registered = [] {
            Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
            factory.RegisterModuleType(&Voltarium::CreateModuleObject<RackTestModule>, kPanelType, "Rack Test",
                                       "Rack Test", "Tests", {"Tests"}, 1);
            factory.RegisterModuleType(&Voltarium::CreateModuleObject<RackTestModule>, kBareType, "Bare Test",
                                       "Bare Test", "Tests", {"Tests"}, 1);
            factory.RegisterModuleGUI<FactoryPanel>(kPanelType);
            // Real module types, for binaries that link them and wire their ports by name.
            for (const char* real : {"LFO", "VCA2Ch"})
            {
                if (factory.TypeExists(real))
                {
                    factory.RegisterModuleGUI<FactoryPanel>(real);
                }
            }
            return true;
        }();
        (void)registered;
    }

    /** A new panel of this rack system; the test places it (or deletes it). */
    TestPanel* MakePanel(int width, int height = 345) { return new TestPanel(rack.get(), nullptr, width, height); }

    /** A panel placed at the end of a row. */
    TestPanel* Place(int row, int width, int height = 345)
    {
        TestPanel* panel = MakePanel(width, height);
        EXPECT_TRUE(rack->AddToRack(panel, row, SIZE_MAX, false));
        return panel;
    }

    /** A module of the type in the graph with its factory panel placed at the end of a row. */
    ModuleGUI* PlaceModule(const std::string& type, int row)
    {
        Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
        Voltarium::Module* module = factory.CreateModule(type, state);
        ModuleGUI* panel = factory.CreateModuleGUI(type, rack.get(), module);
        module->Release();
        EXPECT_TRUE(rack->AddToRack(panel, row, SIZE_MAX, false));
        return panel;
    }

    std::vector<int> XsOf(std::size_t row) const
    {
        std::vector<int> xs;
        for (const ModuleGUI* panel : rack->GetModulesInRack(row))
        {
            xs.push_back(panel->getX());
        }
        return xs;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Voltarium::SynthState state{48000.0f};
    GraphUndo undo;
    std::unique_ptr<RackSystem> rack;
};

/** Runs a function with the error stream captured; answers what it printed. */
template <typename F>
std::string CapturedStderrOf(F&& f)
{
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace VoltariumGUI::testing
