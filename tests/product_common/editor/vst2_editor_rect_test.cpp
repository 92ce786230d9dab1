// The VST2 editor's rectangle: the scripts' size times their scale and the process's GUI scale, rounded.

#include "editor_fixture.h"

#include "product_common/vst2_adapter/platform2_vst_plugin_editor.h"

namespace editor_test
{
namespace
{

TEST(Vst2EditorRect, IsTheScriptsSizeScaledByTheirScaleAndTheGUIScale)
{
    Instance instance;
    // The third row tells rounding from truncation: 333 x 1.5 = 499.5 gives 500 and 201 x 1.5 =
    // 301.5 gives 302, where truncating would give 499 and 301.
    const struct
    {
        int width, height;
        float scale, guiScale;
        int right, bottom;
    } cases[] = {
        {800, 600, 1.0f, 1.5f, 1200, 900},
        {1200, 800, 1.25f, 1.0f, 1500, 1000},
        {333, 201, 1.5f, 1.0f, 500, 302},
        {200, 200, 1.0f, 1.0f, 200, 200},
    };
    for (const auto& c : cases)
    {
        Platform2VSTPlugInEditor editor(nullptr, instance.kernel.get(), c.width, c.height, c.scale, c.guiScale);
        ERect* rect = nullptr;
        ASSERT_TRUE(editor.getRect(&rect));
        // The caller receives a pointer to the editor's own rectangle, not a copy, so it must not
        // outlive the editor made for this row.
        EXPECT_EQ(rect, &editor.Rectangle());
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->right, c.right) << c.width << " x " << c.scale << " x " << c.guiScale;
        EXPECT_EQ(rect->bottom, c.bottom) << c.height << " x " << c.scale << " x " << c.guiScale;
        VstKeyCode key{0, 11, 0};
        // The rectangle is available before any window is opened, but a key is refused then, which
        // leaves it to the host.
        EXPECT_FALSE(editor.onKeyDown(key)); // never opened
        EXPECT_FALSE(editor.isOpen());
    }
}

} // namespace
} // namespace editor_test
