#pragma once

// A module with one port of every kind a definition control binds to, and a factory-made control filled as the
// loader fills it.

#include "core/module_wrapper.h"
#include "core/synth_state.h"
#include "gui/definitions/gui_definition_loader.h"
#include "gui/sketch/sketch_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VoltariumGUI::Testing
{

class PanelTestDsp final : public nd4::Module<PanelTestDsp>
{
public:
    explicit PanelTestDsp(float rate) : nd4::Module<PanelTestDsp>(rate) {}

    nd4::InputVar inLevel{this, "inLevel", 0.0f};     // knob 0..10, default 5
    nd4::InputVar inFree{this, "inFree", 0.0f};       // no range declared
    nd4::InputVar inDrive{this, "inDrive", 0.0f};     // square-law knob
    nd4::InputVar inBalance{this, "inBalance", 0.0f}; // pan knob
    nd4::InputVar inAmount{this, "inAmount", 0.0f};   // unipolar control kind 1
    nd4::InputVar inGate{this, "inGate", 0.0f};       // button
    nd4::InputVar inMode{this, "inMode", 0.0f};       // selector 0, 3, 7
    nd4::InputVar inSingle{this, "inSingle", 0.0f};   // selector with one value
    nd4::InputBuffer inAudio{this, "inAudio"};
    nd4::OutputVar outPitch{this, "outPitch", 0.0f};
    nd4::OutputLed ledClip{this, "ledClip", 0.0f};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};

    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

class PanelTestModule final : public Voltarium::ModuleWrapper<PanelTestDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareKnob("Level", GetDSP().inLevel, 0.0f, 10.0f, 5.0f);
        DeclareCVInput("Free", GetDSP().inFree);
        DeclareSquareLawKnob("Drive", GetDSP().inDrive, 0.0f, 10.0f);
        DeclarePanKnob("Balance", GetDSP().inBalance, -5.0f, 5.0f, 0.0f);
        DeclareCVInput("Amount", GetDSP().inAmount).SetControlKind(1);
        DeclareButton("Gate", GetDSP().inGate);
        DeclareSelector("Mode", GetDSP().inMode, {0.0f, 3.0f, 7.0f});
        DeclareSelector("Single", GetDSP().inSingle, {3.0f});
        DeclareAudioInput("Audio", GetDSP().inAudio);
        DeclareCVOutput("Pitch", GetDSP().outPitch);
        DeclareLed("Clip", GetDSP().ledClip);
        DeclareAudioOutput("Audio", GetDSP().outAudio);
    }
};

/** A graph holding one test module. */
struct PanelTestRig
{
    PanelTestRig() : module(*Voltarium::CreateModuleObject<PanelTestModule>(state))
    {
        state.AddModule(&module);
        module.Release();
    }

    Voltarium::SynthState state{48000.0f};
    PanelTestModule& module;
};

/** A factory-made control of that type with the record's fields, as the loader leaves it. */
template <class Control = SketchControl>
std::unique_ptr<Control> MakeControl(const std::string& type, const std::string& link, int mod = 0,
                                     std::vector<float> values = {}, const std::string& id = "control")
{
    SketchControl* made = GUIDefinitionLoader::CreateControl(type, nullptr);
    EXPECT_NE(made, nullptr) << type;
    made->SetDefinition(id, type, link, mod, std::move(values));
    auto* control = dynamic_cast<Control*>(made);
    EXPECT_NE(control, nullptr) << type;
    if (control == nullptr)
        delete made;
    return std::unique_ptr<Control>(control);
}

/** Runs `action` and answers what it wrote to the error stream. */
template <class Action>
std::string CapturedErrors(Action&& action)
{
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace VoltariumGUI::Testing
