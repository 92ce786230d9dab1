// The Output panel's effect-amount knobs as remote controls of knobs on other panels: a link copies the other
// knob's value at once and then both ways, a new link on the same knob replaces the old one, and bad arguments
// change nothing.

#include "core/module.h"
#include "core/module_factory.h"
#include "gui/knob/knob.h"
#include "gui/sketch/sketch_control.h"
#include "modules/panels/stereo_audio_out_gui.h"

#include "panel_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Links an effect-amount knob of the Output panel to a knob on an effect panel, moves either one
// and checks where the value goes. Each test builds its panels over new modules in the fixture's
// state, finds the knobs by name and gives them different values, so that a copied value can be
// told from one left alone.
class OutputPanelLinks : public PanelTest::PanelFixture
{
protected:
    // Hides the fixture's method to add a check. The check is non-fatal, because a fatal one needs
    // a function returning void, so a null panel is still returned.
    std::unique_ptr<VoltariumGUI::ModuleGUI> MakePanel(const char* type)
    {
        // The qualifier matters: without it the method would call itself without end.
        std::unique_ptr<VoltariumGUI::ModuleGUI> panel = PanelFixture::MakePanel(type);
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    // Null both when the panel has no control of that name and when the control is not a knob;
    // callers assert on the result.
    static VoltariumGUI::Knob* KnobOf(VoltariumGUI::ModuleGUI& panel, const char* name)
    {
        return dynamic_cast<VoltariumGUI::Knob*>(panel.Get(name));
    }

};

// The panels are destroyed in reverse order, so here the linked delay panel goes while the link
// still stands.
TEST_F(OutputPanelLinks, AnEffectKnobTakesTheLinkedKnobsValueAndFollowsItBothWays)
{
    std::unique_ptr<VoltariumGUI::ModuleGUI> output = MakePanel("StereoAudioOut");
    std::unique_ptr<VoltariumGUI::ModuleGUI> delay = MakePanel("OutputEffectDelay");
    auto* panel = dynamic_cast<VoltariumGUI::StereoAudioOutGUI*>(output.get());
    ASSERT_NE(panel, nullptr);
    VoltariumGUI::Knob* wet = KnobOf(*delay, "inWet");
    VoltariumGUI::Knob* fx1 = KnobOf(*output, "inEffectAmount1");
    ASSERT_NE(wet, nullptr);
    ASSERT_NE(fx1, nullptr);

    wet->SetValue(3.0, true);
    fx1->SetValue(8.0, true);
    // Knobs count from 0 here but from 1 in their names: index 0 is inEffectAmount1.
    panel->LinkToKnob(0, delay.get(), "inWet");
    // 3 and not 8: linking copies from the other knob into the effect knob.
    EXPECT_DOUBLE_EQ(fx1->GetValue(), 3.0);
    wet->SetValue(6.0, true);
    EXPECT_DOUBLE_EQ(fx1->GetValue(), 6.0);
    fx1->SetValue(2.0, true);
    EXPECT_DOUBLE_EQ(wet->GetValue(), 2.0);
}

TEST_F(OutputPanelLinks, ANewLinkOnTheSameKnobReplacesTheOldOne)
{
    std::unique_ptr<VoltariumGUI::ModuleGUI> output = MakePanel("StereoAudioOut");
    std::unique_ptr<VoltariumGUI::ModuleGUI> delay = MakePanel("OutputEffectDelay");
    std::unique_ptr<VoltariumGUI::ModuleGUI> reverb = MakePanel("OutputEffectReverb");
    auto* panel = dynamic_cast<VoltariumGUI::StereoAudioOutGUI*>(output.get());
    ASSERT_NE(panel, nullptr);
    VoltariumGUI::Knob* wet = KnobOf(*delay, "inWet");
    VoltariumGUI::Knob* mix = KnobOf(*reverb, "inMix");
    VoltariumGUI::Knob* fx1 = KnobOf(*output, "inEffectAmount1");
    ASSERT_TRUE(wet != nullptr && mix != nullptr && fx1 != nullptr);

    panel->LinkToKnob(0, delay.get(), "inWet");
    mix->SetValue(4.0, true);
    panel->LinkToKnob(0, reverb.get(), "inMix");
    EXPECT_DOUBLE_EQ(fx1->GetValue(), 4.0);
    // The replaced link must no longer carry values, so the effect knob keeps the 4 it took from
    // the reverb.
    wet->SetValue(9.0, true);
    EXPECT_DOUBLE_EQ(fx1->GetValue(), 4.0);
    // The panel may go before the linked panels.
    output.reset();
    // With the Output panel gone, a link left on this knob would reach into a destroyed one.
    mix->SetValue(1.0, true);
    EXPECT_DOUBLE_EQ(mix->GetValue(), 1.0);
}

TEST_F(OutputPanelLinks, BadArgumentsAreReportedAndLinkNothing)
{
    std::unique_ptr<VoltariumGUI::ModuleGUI> output = MakePanel("StereoAudioOut");
    std::unique_ptr<VoltariumGUI::ModuleGUI> delay = MakePanel("OutputEffectDelay");
    auto* panel = dynamic_cast<VoltariumGUI::StereoAudioOutGUI*>(output.get());
    ASSERT_NE(panel, nullptr);
    VoltariumGUI::Knob* wet = KnobOf(*delay, "inWet");
    VoltariumGUI::Knob* fx2 = KnobOf(*output, "inEffectAmount2");
    ASSERT_TRUE(wet != nullptr && fx2 != nullptr);
    fx2->SetValue(7.0, true);
    wet->SetValue(1.0, true);

    testing::internal::CaptureStderr();
    panel->LinkToKnob(2, delay.get(), "inWet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "StereoAudioOutGUI::LinkToKnob: something wrong with arguments\n");
    testing::internal::CaptureStderr();
    // The index is in use, but the name is not that of a knob on the delay panel.
    panel->LinkToKnob(1, delay.get(), "Out L");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("something wrong with arguments"), std::string::npos);
    // A link made in spite of the message would have copied the 1 from the wet knob.
    EXPECT_DOUBLE_EQ(fx2->GetValue(), 7.0);
}

} // namespace
