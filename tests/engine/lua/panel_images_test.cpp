// The module browser's panel images: rendered once per type name and kept, twice the panel's size with scaling
// 0.5, nil/null for types without a panel, and handed to scripts as read-only images that stay valid.

#include <memory>
#include <string>

#include "core/module_factory.h"
#include "core/synth_state.h"
#include "engine/lua/lua_api_fixture.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"
#include "platform/luaintf/LuaIntf.h"
#include "support/screenshot.h"

namespace EngineLuaTest
{

namespace
{

// The factory is one process-wide instance, so an image rendered in one test is still there for
// the next. The tests therefore compare pointers between calls and do not assume that their own
// call was the one that rendered.
Voltarium::ModuleFactory& Factory()
{
    return Voltarium::ModuleFactory::GetInstance();
}

/** The size the type's panel has when the registry builds it. */
juce::Rectangle<int> PanelBounds(const std::string& type)
{
    // State and module are given up through Release() and not deleted here. The inner block ends
    // the rack's life before the state, which the rack was built on, is released.
    Voltarium::SynthState* state = new Voltarium::SynthState(44100.0f, 22);
    juce::Rectangle<int> bounds;
    {
        VoltariumGUI::RackSystem rack(state, 2, 1000, nullptr);
        Voltarium::Module* module = Factory().CreateModule(type, *state);
        if (module != nullptr)
        {
            // When the type yields no module or no panel, the bounds keep their default of zero
            // size. Callers that need a real panel have to check for that.
            std::unique_ptr<VoltariumGUI::ModuleGUI> panel{Factory().CreateModuleGUI(type, &rack, module)};
            if (panel != nullptr)
                bounds = panel->getLocalBounds();
            module->Release();
        }
    }
    state->Release();
    return bounds;
}

} // namespace

TEST_F(LuaApiTest, APanelImageIsRenderedOnceAtTwiceThePanelSize)
{
    const juce::Rectangle<int> panel = PanelBounds("LFO");
    // An empty rectangle would make the size checks below compare with zero, so the test stops
    // here.
    ASSERT_FALSE(panel.isEmpty());

    const juce::Image* image = Factory().GetImageForTypeName("LFO");
    ASSERT_NE(image, nullptr);
    // The same pointer on a second call shows that the kept image is handed out, not a fresh
    // rendering of equal content.
    EXPECT_EQ(Factory().GetImageForTypeName("LFO"), image);
    EXPECT_EQ(image->getWidth(), 2 * panel.getWidth());
    EXPECT_EQ(image->getHeight(), 2 * panel.getHeight());
    EXPECT_FALSE(image->hasAlphaChannel());
    // A missing property reads as 0.0 and fails. With 0.5, an image 200 pixels wide stands for a
    // panel 100 wide.
    EXPECT_EQ(static_cast<double>(image->getProperties()->getWithDefault("scaling", 0.0)), 0.5);
    // Drawn, not left blank.
    EXPECT_NE(image->getPixelAt(image->getWidth() / 2, image->getHeight() / 2), juce::Colours::black);
    kx4::testing::SaveScreenshot(*image, "engine_lua/lfo_panel_image.png");
}

TEST_F(LuaApiTest, TypesWithoutPanelHaveNoImageEveryTime)
{
    // The second round must report exactly what the first did: a failed lookup is tried again, not
    // remembered as a silent null.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Factory().GetImageForTypeName("InternalStereoAudioOut"), nullptr);
        // The first message ends without a newline, so the two run together on one line.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "CreateModuleGUI: module type InternalStereoAudioOut does not exist."
                  "GetImageForTypeName: module type InternalStereoAudioOut does not exist.\n");
    }
    testing::internal::CaptureStderr();
    // An unknown type already fails at the module, so the first message comes from CreateModule,
    // and the script sees nil.
    EXPECT_EQ(Eval("voltariumSynth.moduleFactory.getImageForTypeName('NoSuchType')"), "nil");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CreateModule: module type NoSuchType does not exist.\n"
                                                      "GetImageForTypeName: module type NoSuchType does not exist.\n");
}

TEST_F(LuaApiTest, AnAliasIsRenderedAsItsTargetAndKeptUnderTheAlias)
{
    {
        // The lock covers the check and the registration together, and is dropped before images
        // are requested. The check lets the test run again in one process, where the alias already
        // exists.
        orx::ScopedMutexLock lock(Voltarium::ModuleFactory::GetLock());
        if (!Factory().TypeExists("EngineLuaTestAlias"))
            Factory().AddTypeAlias("EngineLuaTestAlias", "ADSR");
    }
    const juce::Image* alias = Factory().GetImageForTypeName("EngineLuaTestAlias");
    const juce::Image* target = Factory().GetImageForTypeName("ADSR");
    ASSERT_NE(alias, nullptr);
    ASSERT_NE(target, nullptr);
    // The cache is keyed by the requested name, so alias and target hold two images of equal size.
    EXPECT_NE(alias, target);
    EXPECT_EQ(alias->getBounds(), target->getBounds());
    EXPECT_EQ(Factory().GetImageForTypeName("EngineLuaTestAlias"), alias);
}

TEST_F(LuaApiTest, ScriptsGetTheCachedImageReadOnly)
{
    const juce::Rectangle<int> panel = PanelBounds("ADSR");
    ASSERT_EQ(Run("image = voltariumSynth.moduleFactory.getImageForTypeName('ADSR')\n"
                  "return image.Width, image.Height, image"),
              "");
    // Scripts see the size with scaling applied: twice the panel's width times 0.5 is the panel's
    // width again.
    EXPECT_EQ(lua_tonumber(L, 1), panel.getWidth());
    EXPECT_EQ(lua_tonumber(L, 2), panel.getHeight());
    // The script's handle refers to the factory's own image and not to a copy.
    EXPECT_EQ(LuaIntf::get<const juce::Image*>(L, 3), Factory().GetImageForTypeName("ADSR"));
    // Read-only: a method that would change the image is refused.
    EXPECT_EQ(Run("image:clear()"), "t:1: calling 'clear' on bad self (expect non-const PlatformImage, got const "
                                    "PlatformImage)");

    // Collected handles leave the image alone; a handle taken later is the same image, still drawn.
    ASSERT_EQ(Run("image = nil; collectgarbage(); collectgarbage()"), "");
    const juce::Image* cached = Factory().GetImageForTypeName("ADSR");
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->isValid());
    EXPECT_EQ(Eval("voltariumSynth.moduleFactory.getImageForTypeName('ADSR').Width"), std::to_string(panel.getWidth()));
}

} // namespace EngineLuaTest
