/*
 * Exercises the bitmap half of the `platformGUI` table from Lua: creating, saving, loading,
 * cropping, drawing on and caching. Chunks leave their bitmaps in Lua globals, and the C++ side
 * then fetches the image behind a global to compare pixels, while return values and error messages
 * are compared as text. Two distinctions run through the tests: the pixel format a bitmap was made
 * with, and whether it is editable, which holds for created and cropped bitmaps but not for ones
 * loaded from PNG.
 */
#include "lua_host/gui/values/lua_bitmap_value.h"
#include "platform_gui_fixture.h"

namespace kx4::testing
{
namespace
{

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class BitmapFunctions : public PlatformGUIFixture
{
protected:
    // Bitmap functions refuse to run on a state without a main component, so one is made before
    // any test body starts.
    BitmapFunctions() { MakeComponent(300, 200); }

    // The value is popped before the image is used, so the global is what keeps the bitmap alive.
    // Use the reference only while that global still holds the same bitmap.
    juce::Image& GlobalBitmap(const char* name)
    {
        lua_getglobal(L, name);
        juce::Image* image = orx::TestBitmapValue(L, -1);
        lua_pop(L, 1);
        EXPECT_NE(image, nullptr) << name;
        return *image;
    }
};

// The data is 3 * 2 pixels of 4 bytes, given row by row as red, green, blue, alpha. It includes a
// fully transparent pixel, so alpha has to survive the PNG as well.
TEST_F(BitmapFunctions, RawPixelsRoundTripThroughPngFilesAndStrings)
{
    const juce::TemporaryFile file(".png");
    const std::string path = file.getFile().getFullPathName().toStdString();
    // `made`, `loaded` and `decoded` are deliberately not local: GlobalBitmap can only find
    // globals, and a chunk's locals are gone once it returns.
    ASSERT_EQ(Run("data = string.char(255,0,0,255, 0,255,0,255, 0,0,255,255, 10,20,30,255, 0,0,0,0, 1,2,3,255)\n"
                  "made = platformGUI.createBitmap(3, 2, 'rgba', data)\n"
                  "saved = platformGUI.savePNGFile(made, '" +
                  path +
                  "')\n"
                  "loaded = platformGUI.loadPNGFile('" +
                  path +
                  "')\n"
                  "local f = io.open('" +
                  path +
                  "', 'rb') local bytes = f:read('*a') f:close()\n"
                  "decoded = platformGUI.loadPNGString(bytes)"),
              "");
    EXPECT_EQ(Eval("saved, loaded:Width(), loaded:Height()"), "true 3 2");
    const juce::Image& made = GlobalBitmap("made");
    for (const char* name : {"loaded", "decoded"})
    {
        const juce::Image& back = GlobalBitmap(name);
        for (int y = 0; y < 2; ++y)
        {
            for (int x = 0; x < 3; ++x)
            {
                EXPECT_EQ(back.getPixelAt(x, y), made.getPixelAt(x, y)) << name << " " << x << "," << y;
            }
        }
    }
    // The loop only shows that the three images agree with each other; this ties them to the
    // input. Pixel (0, 1) is the fourth group, 10, 20, 30, 255, which is 0x0a, 0x14, 0x1e with
    // alpha 0xff.
    EXPECT_EQ(made.getPixelAt(0, 1), juce::Colour(0xff0a141e));
}

TEST_F(BitmapFunctions, SizesAndDataAreCheckedBeforeAnythingIsMade)
{
    struct Case
    {
        const char* call;
        const char* message;
    };
    // Sizes are multiplied out in the messages: 3 * 2 * 3 = 18 for "rgb" against 17 bytes given, 2
    // * 2 * 4 = 16 for "rgba". Leaving the data argument out altogether is allowed, as other tests
    // here do.
    const Case cases[] = {
        {"createBitmap(3, 2, 'rgb', string.rep('x', 17))",
         "Data size is 17, expected 18 (width * height * 3 byte per pixel)"},
        {"createBitmap(2, 2, 'rgba', '')", "Data size is 0, expected 16 (width * height * 4 byte per pixel)"},
        {"createBitmap(3, 2, 'argb')", "bad argument #3 to 'createBitmap' (invalid option 'argb')"},
        {"createBitmap(0, 2, 'rgb')", "bad argument #1 to 'createBitmap'"},
        {"createBitmap(16385, 1, 'single')", "bad argument #1 to 'createBitmap'"},
        {"createBitmap(1, 100000000, 'single')", "bad argument #2 to 'createBitmap'"},
        {"loadPNGString('no png here, not at all')", "Provided PNG data is not valid."},
        {"loadPNGFile('/nonexistent/x.png')", "Could not open PNG file: /nonexistent/x.png"},
    };
    for (const Case& c : cases)
    {
        const std::string result = Eval(std::string("platformGUI.") + c.call);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test: the call must have raised, not returned text that happens to contain the
        // message.
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.call;
        EXPECT_NE(result.find(c.message), std::string::npos) << c.call << " -> " << result;
    }
    // One byte more than the first case and the same call succeeds, so the refusal there is due to
    // the length alone.
    EXPECT_EQ(Eval("platformGUI.createBitmap(3, 2, 'rgb', string.rep('x', 18)):Width()"), "3");
}

TEST_F(BitmapFunctions, CropReturnsTheSameValueOrAnEditableCutOnTheGranularityGrid)
{
    // Each bitmap is 100 four-byte strings joined together. A point {x, y} sits at index y * 10 +
    // x + 1 because Lua tables start at 1, so {5, 5} is entry 56.
    ASSERT_EQ(Run("local function opaque(points) local t = {} for i = 1, 100 do t[i] = '\\0\\0\\0\\0' end "
                  "  for _, p in ipairs(points) do t[p[2] * 10 + p[1] + 1] = '\\1\\2\\3\\255' end "
                  "  return table.concat(t) end\n"
                  "point = platformGUI.createBitmap(10, 10, 'rgba', opaque({{5, 5}}))\n"
                  "corners = platformGUI.createBitmap(10, 10, 'rgba', opaque({{0, 0}, {9, 9}}))\n"
                  "empty = platformGUI.createBitmap(10, 10, 'rgba')\n"
                  "rgb = platformGUI.createBitmap(10, 10, 'rgb')"),
              "");
    ASSERT_EQ(Run("local b, x, y, w, h = platformGUI.cropBitmap(point, 4) cut = b cutAt = {x, y, w, h}"), "");
    EXPECT_EQ(Eval("unpack(cutAt)"), "4 4 4 4");
    EXPECT_EQ(Eval("cut:Width(), cut:Height(), cut == point"), "4 4 false");
    // The pixel from (5, 5) has moved by the cut's corner (4, 4) and is now at (1, 1).
    EXPECT_EQ(GlobalBitmap("cut").getPixelAt(1, 1).getAlpha(), 255);
    EXPECT_EQ(Eval("select(2, platformGUI.cropBitmap(point))"), "5 5 1 1");
    // Counting with '#' tells no results at all apart from a returned nil; a bitmap without opaque
    // pixels gives the former.
    EXPECT_EQ(Eval("select('#', platformGUI.cropBitmap(empty))"), "0");

    // A crop as large as the bitmap hands back the argument itself.
    EXPECT_EQ(Eval("(platformGUI.cropBitmap(corners)) == corners, select(2, platformGUI.cropBitmap(corners))"),
              "true 0 0 10 10");

    EXPECT_NE(Eval("platformGUI.cropBitmap(rgb)").find("cropBitmap: bitmap must be in RGBA format."),
              std::string::npos);
    EXPECT_NE(Eval("platformGUI.cropBitmap(point, 0)").find("bad argument #2 to 'cropBitmap'"), std::string::npos);
    // The cut is editable.
    EXPECT_EQ(Run("platformGUI.renderGCOnBitmap({n = 0}, cut)"), "");
}

TEST_F(BitmapFunctions, OnlyEditableBitmapsTakeRendersAndScalesAreChecked)
{
    ASSERT_EQ(Run("target = platformGUI.createBitmap(100, 50, 'rgba')"), "");
    const juce::TemporaryFile file(".png");
    const std::string path = file.getFile().getFullPathName().toStdString();
    // The trip through a file is what yields a bitmap without the editable mark, although its size
    // is the same as the target's.
    ASSERT_EQ(Run("platformGUI.savePNGFile(target, '" + path + "') loaded = platformGUI.loadPNGFile('" + path + "')"),
              "");
    EXPECT_EQ(Eval("platformGUI.renderGCOnBitmap({n = 0}, loaded)"),
              "error: bad argument #2 to 'renderGCOnBitmap' (Expected editable bitmap object created with "
              "createBitmap.)");
    EXPECT_EQ(Eval("platformGUI.renderGCOnBluredBitmap({n = 0}, loaded)"),
              "error: bad argument #2 to 'renderGCOnBluredBitmap' (Expected editable bitmap object created with "
              "createBitmap.)");
    // "0/0" is NaN in Lua, for which every ordered comparison is false, so a check written as
    // `scale <= 0` would let it through.
    for (const char* scale : {"0", "-1", "0/0"})
    {
        EXPECT_NE(Eval(std::string("platformGUI.renderGCOnBitmap({n = 0}, target, ") + scale + ")")
                      .find("bad argument #3 to 'renderGCOnBitmap'"),
                  std::string::npos)
            << scale;
    }

    const std::string red = "{n = 9, 250, 0, 0, 1000, 1000, 255, 0, 0, 255}";
    // A temporary image above 16384 pixels a side is refused before it is made; the bitmap stays as it was.
    CaptureStdout();
    // A side of the temporary image is the bitmap's side divided by the scale: 100 / 0.001 =
    // 100000, far above 16384. The refusal is printed, not raised, so Run still returns "".
    EXPECT_EQ(Run("platformGUI.renderGCOnBitmap(" + red + ", target, 0.001)"), "");
    EXPECT_EQ(GetCapturedStdout(), "Image is too large!\n");
    CaptureStdout();
    // 100 / 0.3 is about 334, well within the size limit, so this message has a different cause
    // from the one above.
    EXPECT_EQ(Run("platformGUI.renderGCOnBitmap(" + red + ", target, 0.3, 'sharpest')"), "");
    EXPECT_EQ(GetCapturedStdout(), "Out of memory!\n");
    // The target was created without data and so starts fully transparent. At 0.3 the 1000 by 1000
    // red fill would have covered the whole temporary image, so a render that got through would
    // show here.
    EXPECT_EQ(GlobalBitmap("target").getPixelAt(50, 25).getARGB(), 0u);
}

TEST_F(BitmapFunctions, CacheKeepsBitmapsAndTheirEditableMarkForOtherInstances)
{
    const juce::TemporaryFile file(".png");
    const std::string path = file.getFile().getFullPathName().toStdString();
    // The bitmap is local and the collector runs twice, since Lua frees a userdata with a
    // finalizer only in the cycle after the one that finalizes it. What is found afterwards is
    // held by the cache.
    ASSERT_EQ(Run("local b = platformGUI.createBitmap(4, 4, 'rgba')\n"
                  "platformGUI.addCachedBitmap('test-editable', b)\n"
                  "platformGUI.savePNGFile(b, '" +
                  path +
                  "')\n"
                  "platformGUI.addCachedBitmap('test-loaded', platformGUI.loadPNGFile('" +
                  path +
                  "'), 'art')\n"
                  "platformGUI.addCachedBitmap('test-text', nil, 'hello')\n"
                  "collectgarbage() collectgarbage()"),
              "");
    // A hit returns bitmap, text and true. The last value lets a script recognise an entry whose
    // bitmap or text is nil; a miss returns nothing.
    EXPECT_EQ(Eval("type(platformGUI.getCachedBitmap('test-editable')), "
                   "select(2, platformGUI.getCachedBitmap('test-editable'))"),
              "userdata nil true");
    EXPECT_EQ(Eval("platformGUI.getCachedBitmap('test-text')"), "nil hello true");
    EXPECT_EQ(Eval("select('#', platformGUI.getCachedBitmap('test-never-added'))"), "0");
    EXPECT_NE(Eval("platformGUI.addCachedBitmap('test-x')").find("bad argument #2"), std::string::npos);
    EXPECT_NE(Eval("platformGUI.addCachedBitmap('test-x', 5)").find("LuaComponent.bitmap"), std::string::npos);

    // Another instance's editor, on a state of its own, finds the images; the editable one stays editable there.
    orx::MutexHandle otherLock = orx::MutexNew();
    lua_State* other = NewTaggedLuaState(nullptr, otherLock);
    OpenLuaLibraries(other);
    {
        // The inner scope destroys the editor before its state is closed, and the lock goes last,
        // the same order the fixture uses.
        orx::LuaComponent otherEditor(nullptr, nullptr, nullptr, 100, 100, 1.0f, other, false, otherLock);
        // pcall calls the function directly, so Lua has no call site to take a name from and the
        // expected message says '?' instead of 'renderGCOnBitmap'.
        const char* code = "local b = platformGUI.getCachedBitmap('test-editable')\n"
                           "platformGUI.renderGCOnBitmap({n = 0}, b)\n"
                           "local loaded, text = platformGUI.getCachedBitmap('test-loaded')\n"
                           "local ok, message = pcall(platformGUI.renderGCOnBitmap, {n = 0}, loaded)\n"
                           "return b:Width() .. ' ' .. text .. ' ' .. tostring(ok) .. ' ' .. message";
        ASSERT_EQ(luaL_dostring(other, code), 0) << lua_tostring(other, -1);
        EXPECT_EQ(std::string(lua_tostring(other, -1)),
                  "4 art false bad argument #2 to '?' (Expected editable bitmap object created with createBitmap.)");
        lua_settop(other, 0);
    }
    CloseLuaState(other);
    orx::MutexDelete(otherLock);
}

} // namespace
} // namespace kx4::testing
