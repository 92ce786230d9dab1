#pragma once

#include "core/connection.h"
#include "core/module_factory.h"
#include "core/synth_state.h"
#include "core/undo_redo_manager.h"
#include "core/voltarium_module.h"
#include "gui/controls/jack.h"
#include "gui/definitions/gui_definition_folders.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"
#include "resources/data_files/font_factory.h"
#include "resources/data_files/image_factory.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A rack system of real module panels over a real graph, driven by synthesized mouse events the way the framework
// delivers them: the press to the jack, the drag and the release to the cable handler listening to the pressed jack.
// Jacks are named "<panel>.<port>", for example "lfo.outSine"; cables "<panel>.<output>><panel>.<input>".

namespace VoltariumGUI::testing
{

/** Counts the patch snapshots it takes, so that a test can tell whether a command was begun at all. */
class CountingUndo : public Voltarium::UndoRedoManager
{
public:
    int snapshots = 0;
    std::vector<std::string> applied;
    std::function<std::string()> describe;

protected:
    Snapshot GetFullPatch() override
    {
        ++snapshots;
        return std::make_shared<orx::Llon>(describe());
    }
    void SetFullPatch(Snapshot patch) override { applied.push_back(patch->string); }
};

class CableRack
{
public:
    static constexpr int kWidth = 1200;

    explicit CableRack(int rows = 3)
    {
        UseBuildData();
        undo.describe = [this] { return Describe(); };
        rack = std::make_unique<RackSystem>(&state, rows, kWidth, &undo);
        rack->setVisible(true);
    }
    /** The rack goes first: a pull still open at the end is recorded through the names below. */
    ~CableRack() { rack.reset(); }

    /** The definitions, images and fonts of the build tree, set before the first rack reads them. */
    static void UseBuildData()
    {
        static const bool set = [] {
            const juce::File data(VOLTARIUM_DATA_DIR);
            GUIDefinitionFolders::SetDefaultFolder(data.getChildFile("Modules").getFullPathName().toStdString());
            ImageFactory::SetBitmapPath(data.getChildFile("Bitmaps").getFullPathName());
            FontFactory::SetFontPath(data.getChildFile("Fonts").getFullPathName());
            return true;
        }();
        (void)set;
    }

    ConnectionHandler& cables() { return *rack->GetConnectionHandler(); }

    /** A module of the type with its real panel at the end of a row (RackSystem::kAutomaticRow for the 1U row),
        known to the test by `name`. */
    ModuleGUI* Place(const std::string& name, const std::string& type, int row)
    {
        Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
        Voltarium::Module* module = factory.CreateModule(type, state);
        EXPECT_NE(module, nullptr) << type;
        ModuleGUI* panel = factory.CreateModuleGUI(type, rack.get(), module);
        module->Release();
        EXPECT_TRUE(rack->AddToRack(panel, row, SIZE_MAX, false)) << type;
        _names.push_back({name, panel});
        return panel;
    }

    /** The jack "<panel>.<port>" (a modulation input as "<port>:<index>"); fails the test when missing. */
    Jack* JackNamed(const std::string& name) const
    {
        const auto dot = name.find('.');
        for (const auto& [panelName, panel] : _names)
            if (panelName == name.substr(0, dot))
                if (auto* jack = dynamic_cast<Jack*>(panel->FindIOControl(name.substr(dot + 1))))
                    return jack;
        ADD_FAILURE() << "no jack " << name;
        return nullptr;
    }

    juce::Point<float> CentreInRack(Jack* jack) const
    {
        return rack->getLocalPoint(jack, jack->getLocalBounds().toFloat().getCentre());
    }

    /** Plugs cables in directly, without an undo step. */
    void Plug(const std::vector<std::string>& cablesToPlug)
    {
        for (const std::string& cable : cablesToPlug)
        {
            const auto arrow = cable.find('>');
            cables().Connect(JackNamed(cable.substr(0, arrow)), JackNamed(cable.substr(arrow + 1)));
        }
    }

    // ---- Synthesized mouse events ----

    static constexpr int kLeft = juce::ModifierKeys::leftButtonModifier;
    static constexpr int kShift = juce::ModifierKeys::shiftModifier;

    juce::MouseEvent EventOn(juce::Component& component, juce::Point<float> inRack, int mods) const
    {
        const juce::Point<float> local = component.getLocalPoint(rack.get(), inRack);
        const juce::Point<float> down = component.getLocalPoint(rack.get(), _pressAt);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local, juce::ModifierKeys(mods),
                                1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(),
                                down, juce::Time::getCurrentTime(), 1, inRack != _pressAt);
    }

    void Press(Jack* jack, int mods = 0)
    {
        _pressed = jack;
        _pressAt = CentreInRack(jack);
        jack->mouseDown(EventOn(*jack, _pressAt, kLeft | mods));
    }

    void DragTo(juce::Point<float> inRack, int mods = 0)
    {
        cables().mouseDrag(EventOn(*_pressed, inRack, kLeft | mods));
    }

    void ReleaseAt(juce::Point<float> inRack, int mods = 0) { cables().mouseUp(EventOn(*_pressed, inRack, mods)); }

    /** Press, drag to and release over a jack, or over an empty place of the rack when `to` is null. */
    void Pull(Jack* from, Jack* to, int releaseMods = 0)
    {
        Press(from);
        const juce::Point<float> target = to != nullptr ? CentreInRack(to) : kEmptyPlace;
        DragTo(target, releaseMods);
        ReleaseAt(target, releaseMods);
    }

    /** Between the rows' panels: no jack there. */
    static constexpr juce::Point<float> kEmptyPlace{1150.0f, 300.0f};

    // ---- What the engine holds ----

    /** The graph's cables by the test's names. */
    std::set<std::string> EngineCables() const
    {
        std::set<std::string> found;
        for (const Voltarium::Connection& c : state.GetAllConnections())
            found.insert(NameOf(c.producer) + "." + c.output + ">" + NameOf(c.consumer) + "." + c.input +
                         (c.modulationIndex != 0 ? ":" + std::to_string(c.modulationIndex) : ""));
        return found;
    }

    /** The handler's cables, by the same names. */
    std::set<std::string> DrawnCables() const
    {
        std::set<std::string> found;
        for (const auto& [consumer, producer] : rack->GetConnectionHandler()->GetConnections())
            found.insert(NameOf(producer->GetOutputModule()) + "." + producer->GetMultiChannelName() + ">" +
                         NameOf(consumer->GetInputModule()) + "." + consumer->GetMultiChannelName());
        return found;
    }

    std::string Describe() const
    {
        std::string text;
        for (const std::string& cable : EngineCables())
            text += cable + "\n";
        return text;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Voltarium::SynthState state{48000.0f};
    CountingUndo undo;
    std::unique_ptr<RackSystem> rack;

private:
    std::string NameOf(const Voltarium::Module* module) const
    {
        for (const auto& [name, panel] : _names)
            if (panel->GetModule() == module)
                return name;
        return "?";
    }

    std::vector<std::pair<std::string, ModuleGUI*>> _names;
    Jack* _pressed = nullptr;
    juce::Point<float> _pressAt;
};

} // namespace VoltariumGUI::testing
