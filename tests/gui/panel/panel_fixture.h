#pragma once

// Test panels over real module types, their definition files (fixtures/) and their panel art, and services with an
// undo manager and an automation handler.

#include "core/automation_handler.h"
#include "gui/knob/knob_fixture.h"
#include "gui/panel/module_gui.h"
#include "gui/services/module_service_provider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace panel_testing
{

/** Once per process: the fixtures folder becomes the definition folder, and a panel image "<name>@2x.png" is
    drawn for each test definition into a bitmap folder of the process. */
void UsePanelFixtures();

/** Panel image sizes in pixels: twice the panels' sizes. */
constexpr int kVoltageImageWidth = 240;
constexpr int kPannerImageWidth = 200;
constexpr int kImageHeight = 690;

/** The panel of "Voltage4": four automated knobs and their outputs. Counts its display updates. */
class TestVoltagePanel : public VoltariumGUI::ModuleGUI
{
public:
    TestVoltagePanel(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module);

    void UpdateDisplay() override { ++displayUpdates; }

    int displayUpdates = 0;
};

/** The panel of "Panner": a knob, audio jacks, a multi-channel output pair and a display of its own in the
    definition's placeholder. */
class TestPannerPanel : public VoltariumGUI::ModuleGUI
{
public:
    TestPannerPanel(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module);

    void HandlePlaceholder(VoltariumGUI::SketchControlPlaceholder* placeholder, int x, int y, int w, int h) override;

    /** The component put into the "scope" placeholder; the panel owns it. */
    juce::Component* scope = nullptr;
};

/** Records what reaches the host. */
class HostLog : public Voltarium::AutomationHandler::Delegate
{
public:
    void BeginParameterChange(std::uint64_t index) override;
    void EndParameterChange(std::uint64_t index) override;
    void ParameterChanged(std::uint64_t index, double value) override;

    std::vector<std::string> events;
    double lastValue = -1.0;
};

/** A provider with the cable table, undo manager and automation handler a rack system would offer, without rows
    or a module mover. */
class RackServices : public VoltariumGUI::ModuleServiceProvider
{
public:
    RackServices() { automation.SetDelegate(&host); }

    bool HasConnectionHandler() const override { return true; }
    VoltariumGUI::ConnectionHandler* GetConnectionHandler() override { return &cables; }
    Voltarium::UndoRedoManager* GetUndoRedoManager() override { return &engine; }
    Voltarium::AutomationHandler* GetAutomationHandler() override { return &automation; }

    FakePatchEngine engine;
    HostLog host;
    Voltarium::AutomationHandler automation;
    VoltariumGUI::ConnectionHandler cables{nullptr};
};

} // namespace panel_testing
