#include "gui/definitions/gui_definition_loader.h"
#include "gui/sketch/sketch_control_placeholder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <typeinfo>

namespace VoltariumGUI
{
namespace
{

std::unique_ptr<SketchControl> Make(const std::string& type)
{
    return std::unique_ptr<SketchControl>(GUIDefinitionLoader::CreateControl(type, nullptr));
}

TEST(ControlFactory, NamesOutsideTheTableMakeNothing)
{
    for (const char* name : {"", "knob", "Knob", "jack", "mini-level-green", "Placeholder", "placeholder ",
                             "3x-knob-modern\n", "led-2d-on"})
    {
        EXPECT_EQ(Make(name), nullptr) << name;
    }
}

TEST(ControlFactory, APlaceholderIsABareControlThatDrawsNothing)
{
    const auto control = Make("placeholder");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(typeid(*control), typeid(SketchControlPlaceholder));
    EXPECT_EQ(control->GetTypeName(), "placeholder");
    EXPECT_EQ(dynamic_cast<juce::Component*>(control.get()), nullptr);
    EXPECT_TRUE(control->GetId().empty());
    EXPECT_TRUE(control->GetLink().empty());
    EXPECT_TRUE(control->GetType().empty());
}

} // namespace
} // namespace VoltariumGUI
