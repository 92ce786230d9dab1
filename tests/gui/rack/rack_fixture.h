#pragma once

#include "core/llon/llon.h"
#include "core/module_factory.h"
#include "core/synth_state.h"
#include "core/undo_redo_manager.h"
#include "core/voltarium_module.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"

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
            lines.push_back(c.producer->_typeName + "." + c.output + " -> " + c.consumer->_typeName + "." + c.input +
                            ":" + std::to_string(c.modulationIndex));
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
        RegisterFactoryPanels();
        rack = std::make_unique<RackSystem>(&state, kRows, kWidth, &undo);
    }

    /** Panels for "VCA2Ch" and "LFO"; "ADSR" deliberately has none. */
    static void RegisterFactoryPanels()
    {
        static const bool registered = [] {
            Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
            factory.RegisterModuleGUI<FactoryPanel>("VCA2Ch");
            factory.RegisterModuleGUI<FactoryPanel>("LFO");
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
