// The views the editor's scripts make go with the instance's editor.

#include "editor_fixture.h"

#include <vector>

namespace editor_test
{
namespace
{

TEST_F(EditorTest, TheViewsTheScriptsMadeGoWhenTheInstancesEditorGoes)
{
    Instance instance;
    HostWindow window;
    auto gui = std::make_unique<orx::PlugInGUIKernel>(instance.kernel.get());
    OrxGUIImp* host = gui->OpenEditor(window.NativeHandle(), {}, 400, 300, 1.0f);
    ASSERT_NE(host, nullptr);
    orx::LuaComponent* editor = host->GetEditorComponent();

    // The rack's view and the modules panel's view are viewports the scripts put into the editor.
    std::vector<juce::Component::SafePointer<juce::Component>> views;
    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::Viewport*>(child) != nullptr)
            views.emplace_back(child);
    ASSERT_GE(views.size(), 2u);
    EXPECT_GE(editor->GetScriptMadeComponents().GetNumLive(), static_cast<int>(views.size()));

    // Closing keeps the editor and its views for the next open; the editor's end takes them.
    gui->CloseEditor();
    for (const auto& view : views)
        EXPECT_NE(view, nullptr);
    gui.reset();
    for (const auto& view : views)
        EXPECT_EQ(view, nullptr);
}

} // namespace
} // namespace editor_test
