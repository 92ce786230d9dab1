/*
 * Checks how native classes behave once bound: scripts build and use objects, and the tests then
 * read the results back with eval. Most cases use the stub classes that the fixture binds before
 * each test; the others bind local types to control the object layout or leave a base out. Script
 * variables are globals, so what one run call creates stays available to later eval calls in the
 * same test. Bindings have to be made before the script that uses them, and a base class before
 * its derived class.
 */
#include <memory>
#include <string>

#include "platform/luaintf/LuaTestSupport.h"

namespace luaintf_test
{
namespace
{

using LuaIntf::LuaBinding;

// The base constructor has opened the state by the time this body runs, so the stubs can be bound
// here.
class ClassTest : public LuaTest
{
protected:
    ClassTest() { bindStubs(L); }
};

TEST_F(ClassTest, ConstructorsMethodsPropertiesAndStatics)
{
    ASSERT_EQ(run(R"(
        w = gui.Widget("knob")
        w:SetName(w:GetName() .. "!")
        w.width = 42
    )"),
              "");
    EXPECT_EQ(eval<std::string>("w:GetName()"), "knob!");
    EXPECT_EQ(eval<int>("w.width"), 42);
    EXPECT_EQ(eval<std::string>("w.kind"), "widget");
    EXPECT_EQ(eval<std::string>("gui.Widget.Describe(w)"), "knob!:widget");
    EXPECT_EQ(eval<std::string>("gui.Widget():GetName()"), "widget");
    EXPECT_EQ(eval<int>("gui.Widget.kMaxWidth"), 4096);
    EXPECT_EQ(run("gui.Widget.kMaxWidth = 1"), "property 'kMaxWidth' is read-only");
    EXPECT_EQ(run("w.kind = 'x'"), "property 'kind' is read-only");
    EXPECT_EQ(eval<std::string>("tostring(w):sub(1, 8)"), "Widget: ");
    // Reading an unknown member gives nil without an error, so scripts can test for one.
    EXPECT_TRUE(eval<bool>("w.NoSuchMember == nil"));
}

TEST_F(ClassTest, DerivedObjectsUseBaseMembersAndPassAsTheirBase)
{
    ASSERT_EQ(run(R"(
        b = gui.Button("ok")
        b.width = 5
        b:Press()
        b:Press()
        w = gui.Widget()
        w:SetParent(b)
    )"),
              "");
    EXPECT_EQ(eval<int>("b.width"), 5);
    EXPECT_EQ(eval<int>("b.presses"), 2);
    EXPECT_EQ(eval<std::string>("b:Kind()"), "button");
    // Describe takes a const Widget&, so this needs the conversion to the base, and Kind still
    // answers as the button.
    EXPECT_EQ(eval<std::string>("gui.Widget.Describe(b)"), "ok:button");
    EXPECT_EQ(run("b.presses = 0"), "property 'presses' is read-only");
}

TEST_F(ClassTest, BasePointersArePushedAsTheirMostDerivedBoundClass)
{
    FancySlider fancy; // its own class is not bound: it shows as a Slider
    Button native("native");
    // Both functions return Widget*, so the static type says nothing about Slider or Button; the
    // binding has to find the class from the object itself. They return addresses of locals and
    // capture by reference, so scripts may call them only while this test runs.
    LuaBinding(L).addFunction("fancy", [&]() -> Widget* { return &fancy; }).addFunction("native", [&]() -> Widget* {
        return &native;
    });
    ASSERT_EQ(run(R"(
        w = gui.Widget()
        w:SetParent(gui.Button("parent"))
        parent = w:GetParent()
        parent:Press()
        f = fancy()
        f.value = 0.5
    )"),
              "");
    EXPECT_EQ(eval<int>("parent.presses"), 1);
    EXPECT_EQ(eval<std::string>("tostring(parent):sub(1, 8)"), "Button: ");
    EXPECT_EQ(fancy.value, 0.5);
    // The virtual call reaches FancySlider although Lua knows the object as a Slider.
    EXPECT_EQ(eval<std::string>("f:Kind()"), "fancy");
    EXPECT_EQ(eval<std::string>("tostring(f):sub(1, 8)"), "Slider: ");
    // Pushing the same native address twice must give values that Lua compares as equal.
    EXPECT_TRUE(eval<bool>("native() == native()"));
    EXPECT_EQ(run("native():Press()"), "");
    EXPECT_EQ(native.presses, 1);
}

// A base that is not the first part of its derived object: the pointer must be adjusted on the way.
struct Position
{
    int x = 0;
};

// Position has no virtual functions but Sprite does, so common ABIs put the vtable pointer first
// and Position after it.
struct Sprite : Position
{
    virtual ~Sprite() = default;
    int frame = 3;
};

TEST_F(ClassTest, PassingADerivedObjectAdjustsThePointerToItsBase)
{
    Sprite sprite;
    sprite.x = 11;
    // Guards the premise: if both addresses were equal, the test would pass without any
    // adjustment.
    ASSERT_NE(static_cast<void*>(static_cast<Position*>(&sprite)), static_cast<void*>(&sprite));
    LuaBinding(L)
        .beginClass<Position>("Position")
        .addVariable("x", &Position::x)
        .endClass()
        .beginClass<Sprite, Position>("Sprite")
        .addVariable("frame", &Sprite::frame)
        .endClass()
        .addFunction("sprite", [&] { return &sprite; })
        .addFunction("readX", [](const Position& p) { return p.x; });

    EXPECT_EQ(eval<int>("readX(sprite())"), 11);
    EXPECT_EQ(eval<int>("sprite().x + sprite().frame"), 14);
    EXPECT_EQ(run("sprite().x = 12"), "");
    EXPECT_EQ(sprite.x, 12);
}

TEST_F(ClassTest, ABaseClassMustBeBoundFirst)
{
    struct Unbound
    {
        virtual ~Unbound() = default;
    };
    struct Child : Unbound
    {};
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // in the template list.
    EXPECT_THROW((LuaBinding(L).beginClass<Child, Unbound>("Child")), LuaIntf::LuaException);
}

} // namespace
} // namespace luaintf_test
