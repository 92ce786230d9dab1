/*
 * Checks who destroys an object that passes between C++ and Lua: plain pointers stay with their
 * C++ owner, shared pointers are held by both sides, and values are copied. Each test runs a
 * script against the stub classes, forces a collection where garbage matters, then reads the
 * `live` counts and the C++ objects. The last two tests cover what a reference refuses: changes
 * through a const pointer, and use after its object was deleted. When a test ends, the fixture
 * closes the state and expects no stub object to be left.
 */
#include <memory>
#include <string>

#include "platform/luaintf/LuaTestSupport.h"

namespace luaintf_test
{
namespace
{

using LuaIntf::LuaBinding;

class OwnershipTest : public LuaTest
{
protected:
    OwnershipTest() { bindStubs(L); }
    ~OwnershipTest() override
    {
        // A test may have closed the state itself. Otherwise it closes here, before the counts are
        // read, because Lua still owns the objects its globals hold. The test body's locals are
        // already gone by now.
        if (L != nullptr)
        {
            close();
        }
        EXPECT_EQ(Widget::live, 0);
        EXPECT_EQ(Colour::live, 0);
        EXPECT_EQ(Counter::live, 0);
    }
};

TEST_F(OwnershipTest, CollectingAReferenceLeavesTheObjectToItsOwner)
{
    auto owned = std::make_unique<Widget>("owned");
    // A raw pointer gives Lua a reference without ownership, so dropping `w` and collecting must
    // not delete the widget.
    LuaBinding(L).addFunction("owned", [&] { return owned.get(); });
    ASSERT_EQ(run("local w = owned(); w:SetName('renamed'); w = nil"), "");
    collect();
    EXPECT_EQ(Widget::live, 1);
    EXPECT_EQ(owned->GetName(), "renamed");
    owned.reset();
}

TEST_F(OwnershipTest, SharedObjectsLiveWhileEitherSideHoldsThem)
{
    std::shared_ptr<Counter> kept;
    LuaBinding(L).addFunction("keep", [&](std::shared_ptr<Counter> c) { kept = std::move(c); });

    // Two counters are made. The first is passed to `keep`, the second is garbage at once, so one
    // is left after the collection. A use count of 1 then shows that Lua has released its share.
    ASSERT_EQ(run("local c = gui.Counter(); c:Add(2); keep(c); c = nil; gui.Counter()"), "");
    collect();
    EXPECT_EQ(Counter::live, 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->count, 2);
    EXPECT_EQ(kept.use_count(), 1);

    // Handed back, Lua shares it again: native release alone does not destroy it.
    LuaBinding(L).addFunction("kept", [&] { return kept; });
    ASSERT_EQ(run("again = kept()"), "");
    // From here the Lua global holds the only share, so the counter lives until `again` is cleared
    // and collected.
    kept.reset();
    EXPECT_EQ(Counter::live, 1);
    EXPECT_EQ(eval<int>("again.count"), 2);
    ASSERT_EQ(run("again = nil"), "");
    collect();
    EXPECT_EQ(Counter::live, 0);
}

TEST_F(OwnershipTest, SharedPointersToDerivedObjectsConvertToTheirBase)
{
    std::shared_ptr<Widget> kept;
    LuaBinding(L).addFunction("keep", [&](std::shared_ptr<Widget> w) { kept = std::move(w); });
    // The script makes a Slider but `keep` takes a Widget pointer. After the collection `kept` is
    // the only owner, and `Kind` still answers as the slider.
    ASSERT_EQ(run("keep(gui.Slider())"), "");
    collect();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Kind(), "slider");
    kept.reset();
    EXPECT_EQ(Widget::live, 0);
}

TEST_F(OwnershipTest, ValuesAreCopiesDestroyedWithTheirUserdata)
{
    Colour native(0x11223344u);
    LuaBinding(L).addFunction("copyOf", [&] { return native; }).addFunction("paint", [&](Colour c) { native = c; });
    ASSERT_EQ(run("a = copyOf(); a.rgba = 5; b = a:Inverted(); c = gui.Colour(7)"), "");
    EXPECT_EQ(native.rgba, 0x11223344u);
    // The four are `native`, the copy `a`, the inverted `b` and the new `c`. Setting `a.rgba` to 5
    // changed only the copy.
    EXPECT_EQ(Colour::live, 4);
    // ~5u is 4294967290, too large for a signed 32-bit integer, so the comparison is made in
    // double.
    EXPECT_EQ(eval<double>("b.rgba"), static_cast<double>(~5u));

    ASSERT_EQ(run("paint(c); a, b, c = nil, nil, nil"), "");
    collect();
    EXPECT_EQ(native.rgba, 7u);
    EXPECT_EQ(Colour::live, 1);
}

TEST_F(OwnershipTest, ClosingTheStateDestroysWhatLuaOwns)
{
    ASSERT_EQ(run("keepA = gui.Colour(1); keepB = gui.Counter(); keepC = gui.Button('b')"), "");
    EXPECT_EQ(Colour::live, 1);
    EXPECT_EQ(Counter::live, 1);
    EXPECT_EQ(Widget::live, 1);
    // The globals still refer to all three objects, so a collection would keep them; only closing
    // the state destroys them.
    close();
    EXPECT_EQ(Colour::live, 0);
    EXPECT_EQ(Counter::live, 0);
    EXPECT_EQ(Widget::live, 0);
}

TEST_F(OwnershipTest, ReadOnlyObjectsOfferConstMethodsOnly)
{
    const Widget image("image");
    // The pointer's constness travels with the reference: getters and property reads work, while
    // the setter and the property write fail with the messages below.
    LuaBinding(L).addFunction("image", [&] { return &image; });
    EXPECT_EQ(eval<std::string>("image():GetName()"), "image");
    EXPECT_EQ(eval<int>("image().width"), 0);
    EXPECT_EQ(run("image():SetName('x')"), "calling 'SetName' on bad self (expect non-const Widget, got const Widget)");
    EXPECT_EQ(run("image().width = 3"), "property 'width' is read-only");
    EXPECT_EQ(image.GetName(), "image");
}

TEST_F(OwnershipTest, AWatchedReferenceRefusesEveryUseOnceNativeCodeHasDeletedItsObject)
{
    // The watch reads a flag the test owns, as a component's safe pointer reads its component.
    struct FlagWatch final : LuaIntf::ObjectWatch
    {
        // Keeps a reference to the flag, not its value, so a later change to `gone` reaches a
        // watch that Lua already holds.
        explicit FlagWatch(const bool& gone) : gone(gone) {}
        bool deleted() const noexcept override { return gone; }
        const bool& gone;
    };
    auto slider = std::make_unique<Slider>();
    bool gone = false;
    std::string seen;
    LuaBinding(L)
        .addFunction("made",
                     [&] { return LuaIntf::Watched<Widget>{slider.get(), std::make_unique<FlagWatch>(gone)}; })
        .addFunction("nameOf", [&](const Widget& w) { seen = w.GetName(); });

    ASSERT_EQ(run("w = made(); w:SetName('kept'); w.value = 2; nameOf(w)"), "");
    EXPECT_EQ(seen, "kept");
    EXPECT_EQ(slider->value, 2.0); // pushed as its most-derived bound class, like any reference

    // The pointer inside `w` dangles from here on, so each use has to ask the watch before it
    // touches the object.
    slider.reset();
    gone = true;
    EXPECT_EQ(run("w:SetName('x')"), "calling 'SetName' on bad self (the Slider has been deleted)");
    EXPECT_EQ(run("nameOf(w)"), "bad argument #1 to 'nameOf' (the Slider has been deleted)");
    EXPECT_NE(run("return w.value"), "");
    // Dropped while `gone` is still in scope, since the watch refers to it.
    EXPECT_EQ(run("w = nil"), "");
    collect(); // collecting the value touches nothing
}

} // namespace
} // namespace luaintf_test
