// The text fields in the product's editor, over a real product kernel, typed into with key events that the X
// server generates (its test extension), as a person at the keyboard does. The test's script draws the edited
// values itself, as the product's scripts would; the screenshots show both kinds of field in the editor.

#include "product_common/editor/editor_fixture.h"

#include "support/screenshot.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace editor_test
{
namespace
{

// A name box over the title of the product's top bar and a notes box below it, drawn over the product's own
// drawing, and the fields that edit them: Tab in the name moves on to the notes, closing the name's field from
// inside its own handler.
constexpr const char* kEditing = R"lua(
  font15 = platformGUI.createFont(1, 0, 15)
  edited = { name = 'Init', notes = '' }
  events = {}
  local function note(...)
    local t = {}
    for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end
    events[#events + 1] = table.concat(t, ' ')
  end
  function logged() return table.concat(events, '|') end

  local productPaint = callbacks.onPaint
  function callbacks.onPaint(...)
    local list = productPaint(...) or {}
    local n = list.n or #list
    local function add(...)
      for i = 1, select('#', ...) do n = n + 1; list[n] = (select(i, ...)) end
    end
    add(1250, 216, 8, 168, 23, 0x2C3138FF)
    add(1250, 40, 100, 240, 64, 0x2C3138FF)
    add(1405, 224, 12, 152, 15, edited.name, 0xE8E8E8FF, font15, 'left')
    local line = 0
    for text in (edited.notes .. '\n'):gmatch('(.-)\n') do
      add(1405, 44, 101 + 15 * line, 230, 15, text, 0xE8E8E8FF, font15, 'left')
      line = line + 1
    end
    list.n = n
    return list
  end

  function openNotes()
    platformGUI.showMultiLineTextField(44, 101, 230, 60, 'notes', edited.notes, {
      textChanged = function(t) edited.notes = t; note('notes', t); platformGUI.redraw() end,
      textSizeChanged = function(w, h) note('notesSize', h) end,
      endEdit = function(t, committed, cancelled) note('endNotes', t, committed, cancelled) end,
    }, 1)
    platformGUI.setMultiLineTextFieldFont(0, 0, 0, 0, font15)
  end

  function openName(extra)
    local callbacks = {
      textChanged = function(t) edited.name = t; note('name', t); platformGUI.redraw() end,
      tabPressed = function(shift)
        note('tab', shift)
        platformGUI.stopTextField()
        openNotes()
      end,
      endEdit = function(t, committed, cancelled) note('endName', t, committed, cancelled) end,
    }
    for k, f in pairs(extra or {}) do callbacks[k] = f end
    platformGUI.showTextField(224, 12, 152, 15, 'name', edited.name, callbacks, 2)
    platformGUI.setTextFieldFont(font15)
  end
)lua";

class Keyboard
{
public:
    Keyboard() : display_(XOpenDisplay(nullptr)) {}
    ~Keyboard()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool Usable() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ != nullptr && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    /** Presses and releases the key, with Shift held when asked; the editor handles it before this returns. */
    void Key(KeySym symbol, bool shift = false)
    {
        const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
        XSync(display_, False);
        Pump(30);
    }

    /** Lower-case letters, digits and spaces. */
    void Type(const std::string& text)
    {
        for (const char c : text)
            Key(c == ' ' ? XK_space : static_cast<KeySym>(c));
    }

private:
    Display* display_;
};

class EditorTextFields : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (IsSkipped())
            return;
        if (!keyboard.Usable())
            GTEST_SKIP() << "the X server has no test extension";
        window = std::make_unique<HostWindow>();
        orx::ScopedMutexLock lock(instance.kernel->GetLuaLock());
        host = CreateOrxGUIImp(instance.kernel->GetSupportScriptPath(), instance.kernel->GetHostText(),
                               instance.kernel->GetLuaState(), instance.kernel->GetLuaLock(), 600, 400, 1.0f, 1,
                               window->NativeHandle());
    }

    void TearDown() override
    {
        if (host != nullptr)
            ReleaseOrxGUIImp(host);
        Pump();
    }

    /** Opens the name's field and waits until the editor's window has the keyboard. */
    void OpenName(const std::string& extra = "nil")
    {
        RunLua(*instance.kernel, kEditing);
        // The rack view covers the area below the top bar; the notes box is drawn there.
        for (auto* child : host->GetEditorComponent()->getChildren())
            child->setVisible(false);
        RunLua(*instance.kernel, "openName(" + extra + ")");
        auto* peer = host->GetWrapper()->getPeer();
        ASSERT_NE(peer, nullptr);
        for (int i = 0; i < 100 && !(peer->isFocused() && Field() != nullptr && Field()->hasKeyboardFocus(false)); ++i)
        {
            host->GetEditorComponent()->toFront(true);
            if (Field() != nullptr)
                Field()->grabKeyboardFocus();
            Pump(20);
        }
        ASSERT_NE(Field(), nullptr);
        ASSERT_TRUE(Field()->hasKeyboardFocus(false));
    }

    juce::TextEditor* Field() const { return host->GetEditorComponent()->GetSingleLineTextField().field.get(); }
    juce::TextEditor* Notes() const { return host->GetEditorComponent()->GetMultiLineTextField().field.get(); }
    std::string Logged() { return Evaluate(*instance.kernel, "logged()"); }

    Keyboard keyboard;
    Instance instance;
    std::unique_ptr<HostWindow> window;
    OrxGUIImp* host = nullptr;
};

TEST_F(EditorTextFields, TypingTabbingAndEscapeDriveBothFieldsOfTheEditor)
{
    OpenName();
    keyboard.Type("bass 1"); // replaces the selected "Init"
    EXPECT_EQ(Evaluate(*instance.kernel, "edited.name"), "bass 1");
    EXPECT_NE(Logged().find("name bass 1"), std::string::npos) << Logged();
    Pump(50);
    kx4::testing::ShootComponent(*host->GetWrapper(), "editor/text_field_single_line.png", 1.0f);

    keyboard.Key(XK_Tab, true);
    EXPECT_NE(Logged().find("tab true|endName bass 1 false false"), std::string::npos) << Logged();
    EXPECT_EQ(Field(), nullptr);
    ASSERT_NE(Notes(), nullptr);
    EXPECT_EQ(Evaluate(*instance.kernel, "platformGUI.getTextFieldOwner()"), "notes");

    keyboard.Type("warm pad");
    keyboard.Key(XK_Return); // a new line in a multi-line field
    keyboard.Type("slow attack");
    EXPECT_EQ(Evaluate(*instance.kernel, "edited.notes"), "warm pad\nslow attack");
    EXPECT_NE(Logged().find("notesSize 30"), std::string::npos) << Logged();
    Pump(50);
    kx4::testing::ShootComponent(*host->GetWrapper(), "editor/text_field_multi_line.png", 1.0f);

    keyboard.Key(XK_Escape);
    for (int i = 0; i < 50 && Notes() != nullptr; ++i)
        Pump(10);
    EXPECT_EQ(Notes(), nullptr);
    EXPECT_NE(Logged().find("endNotes nil false true"), std::string::npos) << Logged();
}

TEST_F(EditorTextFields, ReturnCommitsTheNameAndAFieldClosedByItsOwnCallbackIsGone)
{
    OpenName();
    keyboard.Type("lead");
    keyboard.Key(XK_Return);
    for (int i = 0; i < 50 && Field() != nullptr; ++i)
        Pump(10);
    EXPECT_EQ(Field(), nullptr);
    EXPECT_NE(Logged().find("endName lead true false"), std::string::npos) << Logged();
    EXPECT_EQ(Evaluate(*instance.kernel, "platformGUI.getTextFieldOwner()"), "nil");

    // The field's own textChanged closes it at the third letter, from inside the handling of that key.
    OpenName("{ textChanged = function(t) if #t == 3 then platformGUI.cancelTextField() end end }");
    juce::Component::SafePointer<juce::TextEditor> field(Field());
    keyboard.Type("abcd");
    Pump(50);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(Field(), nullptr);
}

} // namespace
} // namespace editor_test
