// Bitmap values, PlatformImage, showAudioAndMidiSetup and quitProgram.

#include "fonts_fixture.h"

#include "lua_host/gui/bitmaps/bitmap_cache.h"
#include "lua_host/gui/standalone_interface.h"
#include "lua_host/gui/values/lua_bitmap_value.h"
#include "platform/luaintf/LuaIntf.h"

namespace kx4::testing
{
namespace
{

using BitmapValueTest = FontsTest;

// Width and Height report pixels times scaling, cut to whole numbers: 101 * 0.5 = 50.5 gives 50
// and 51 * 0.5 = 25.5 gives 25. A scaling of 0 falls back to 1, and a value without an image stays
// at 1 whatever is set. The script ends with b at 0.5, which the object checks further down depend
// on.
TEST_F(BitmapValueTest, SizesFollowTheScaling)
{
    orx::PushNewBitmapValue(L, juce::Image(juce::Image::ARGB, 101, 51, true));
    lua_setglobal(L, "b");
    orx::PushNewBitmapValue(L, juce::Image());
    lua_setglobal(L, "empty");
    ASSERT_EQ(Run(R"lua(
        assert(b:Scaling() == 1 and b:Width() == 101 and b:Height() == 51)
        b:SetScaling(0.5)
        assert(b:Scaling() == 0.5 and b:Width() == 50 and b:Height() == 25)
        b:SetScaling(0)
        assert(b:Scaling() == 1 and b:Width() == 101)
        b:SetScaling(0.5)

        empty:SetScaling(3)
        assert(empty:Scaling() == 1 and empty:Width() == 0 and empty:Height() == 0)

        local ok, message = pcall(b.Width, P.createFont())
        assert(message:find("LuaComponent.bitmap expected, got userdata", 1, true), message)
    )lua"),
              "");

    // The same image as a PlatformImage object: its size is not truncated.
    lua_getglobal(L, "b");
    // Copying a juce::Image shares the pixel data and the properties kept with it, so the object
    // sees the same scaling of 0.5.
    const juce::Image image = *orx::CheckBitmapValue(L, -1);
    lua_pop(L, 1);
    LuaIntf::push(L, image);
    lua_setglobal(L, "object");
    LuaIntf::push(L, juce::Image());
    lua_setglobal(L, "nothing");
    EXPECT_EQ(Number("object.Width"), 50.5);
    EXPECT_EQ(Number("object.Height"), 25.5);
    EXPECT_EQ(Number("nothing.Width"), 0);
    EXPECT_EQ(Run("object.Width = 3"), "property 'Width' is read-only");
}

// Calling __gc by hand makes the finaliser run more than once on one value, as the collector calls
// it again later. Only the first call may drop the image; after it the getters return no results
// and SetScaling does nothing.
TEST_F(BitmapValueTest, CollectingAValueFreesItsImageOnce)
{
    // The test holds one reference to the pixels; the value's heap image holds the other until it is collected.
    const juce::Image pixels(juce::Image::RGB, 4, 4, true);
    orx::PushNewBitmapValue(L, pixels);
    lua_setglobal(L, "b");
    EXPECT_EQ(pixels.getReferenceCount(), 2);
    ASSERT_EQ(Run(R"lua(
        local gc = getmetatable(b).__gc
        gc(b)
        gc(b)
        assert(select("#", b:Width()) == 0 and select("#", b:Scaling()) == 0)
        b:SetScaling(2)
    )lua"),
              "");
    // Only the test's own reference is left, so the repeated call released nothing further.
    EXPECT_EQ(pixels.getReferenceCount(), 1);

    orx::PushNewBitmapValue(L, pixels);
    lua_setglobal(L, "b");
    // The same release through the collector alone, with no call by hand.
    ASSERT_EQ(Run("b = nil\ncollectgarbage()"), "");
    EXPECT_EQ(pixels.getReferenceCount(), 1);
}

TEST_F(BitmapValueTest, CollectingAValueLeavesACachedImageToTheCache)
{
    const juce::Image pixels(juce::Image::ARGB, 5, 3, true);
    // The cache takes over this pointer, so neither the test nor the Lua values delete it.
    auto* cached = new juce::Image(pixels);
    orx::BitmapCache::Get().Add("fonts test: cached", cached, false, std::nullopt);
    orx::PushBitmapValue(L, cached);
    lua_setglobal(L, "first");
    // Two values share one image. One is finalised by hand and both are then collected, and none
    // of this may free it.
    orx::PushBitmapValue(L, cached);
    lua_setglobal(L, "second");
    ASSERT_EQ(Run("getmetatable(first).__gc(first)\nfirst, second = nil, nil\ncollectgarbage()"), "");

    const auto entry = orx::BitmapCache::Get().FindEntry("fonts test: cached");
    ASSERT_TRUE(entry.has_value());
    ASSERT_EQ(entry->image, cached);
    EXPECT_EQ(cached->getWidth(), 5);
    // One reference is the local variable's and the other the cached image's.
    EXPECT_EQ(pixels.getReferenceCount(), 2);
}

TEST_F(BitmapValueTest, RegisteringKeepsTheTableAndTheMetatables)
{
    // A second registration (another component's state set-up) neither replaces the table nor the metatables.
    luaL_getmetatable(L, orx::kLuaFontMetatable);
    // The address identifies the table, which the registry keeps alive after the pop, so comparing
    // addresses later shows whether it was replaced.
    const void* fontMetatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    orx::RegisterFontAndBitmapValues(L);
    orx::RegisterTextWidthAndPlatformImage(L, "platformGUI");
    luaL_getmetatable(L, orx::kLuaFontMetatable);
    EXPECT_EQ(lua_topointer(L, -1), fontMetatable);
    lua_pop(L, 1);
    EXPECT_EQ(Run("assert(P.createFont and P.measureText and P.getTextWidth and P.PlatformImage)"), "");
}

// Stands in for the standalone program and counts the requests that reach it.
class FakeProgram : public orx::StandaloneInterface::Standalone
{
public:
    void OpenAudioAndMidiSetup() override { ++opened; }
    void LuaStateCreated(lua_State*) override {}
    void RequestQuit() override { ++quits; }
    int opened = 0;
    int quits = 0;
};

TEST_F(BitmapValueTest, TheAudioSetupOpensAndQuitIsAskedOnlyInTheStandaloneProgram)
{
    // With no program in the slot both calls must return quietly.
    EXPECT_EQ(Run("P.showAudioAndMidiSetup() P.quitProgram()"), "");
    FakeProgram program;
    orx::StandaloneInterface::Slot() = &program;
    EXPECT_EQ(Run("P.showAudioAndMidiSetup() P.quitProgram()"), "");
    // The slot holds the address of a local object, so it has to be emptied before the test ends.
    orx::StandaloneInterface::Slot() = nullptr;
    EXPECT_EQ(program.opened, 1);
    EXPECT_EQ(program.quits, 1);
}

} // namespace
} // namespace kx4::testing
