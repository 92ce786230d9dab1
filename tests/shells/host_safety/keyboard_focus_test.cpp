// The editor inside a host's own X window, as Ardour's plug-in window holds it, with keys and clicks that the X
// server makes (its test extension), as a person's. The host's window keeps the keyboard focus through clicks on the
// editor, and a key pressed over the editor reaches the host; a text field of the editor takes the focus while it is
// typed into, and Return, Escape or a click elsewhere give it back. The host side is plain Xlib on a connection of
// its own, so nothing of the editor's framework is on it.

#include "platform/vst2/harness/vst2_plugin_harness.h"
#include "shells/vst3/host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace host_safety_test
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** The X errors of the requests that move the keyboard focus and look at the host's windows: in a host whose error
    handler ends the program (GTK's does), each would have been fatal. */
int focusErrors = 0;

int CountFocusError(Display*, XErrorEvent* error)
{
    switch (error->request_code)
    {
    case X_SetInputFocus:
    case X_QueryTree:
    case X_GetWindowAttributes:
    case X_ChangeWindowAttributes:
        ++focusErrors;
        break;
    default:
        break;
    }
    return 0;
}

/** One plug-in's editor, open inside a host window until it goes. */
class Editor
{
public:
    virtual ~Editor() = default;
    /** The host's regular call on its user-interface thread (effEditIdle, the VST 3 run loop's timer). */
    virtual void Idle() = 0;
    int width = 0;
    int height = 0;
};

class Vst2Editor final : public Editor
{
public:
    explicit Vst2Editor(const char* path) : library_(path)
    {
        if (!library_.isLoaded())
            return;
        instance_ = std::make_unique<kx4::vst2::testing::Vst2Instance>(library_.entry());
        if (instance_->effect() == nullptr)
            return;
        instance_->dispatch(effOpen);
        instance_->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        instance_->dispatch(effSetBlockSize, 0, kBlock);
        instance_->dispatch(effMainsChanged, 0, 1);
        ERect* rect = nullptr;
        instance_->dispatch(effEditGetRect, 0, 0, &rect);
        if (rect != nullptr)
        {
            width = rect->right - rect->left;
            height = rect->bottom - rect->top;
        }
    }

    ~Vst2Editor() override
    {
        if (instance_ == nullptr || instance_->effect() == nullptr)
            return;
        if (open_)
            instance_->dispatch(effEditClose);
        instance_->dispatch(effMainsChanged, 0, 0);
        instance_->close();
    }

    bool Open(Window parent)
    {
        open_ = instance_ != nullptr && instance_->effect() != nullptr &&
                instance_->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 0;
        return open_;
    }

    void Idle() override { instance_->dispatch(effEditIdle); }

private:
    kx4::vst2::testing::Vst2Library library_;
    std::unique_ptr<kx4::vst2::testing::Vst2Instance> instance_;
    bool open_ = false;
};

using namespace Steinberg;

/** The host's frame around the view: its run loop's timers run from Idle(). */
class Frame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
            *object = static_cast<IPlugFrame*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
            *object = static_cast<Linux::IRunLoop*>(this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override { return view->onSize(rect); }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override
    {
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kResultOk; }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        timers.push_back(handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        std::erase(timers, handler);
        return kResultOk;
    }

    std::vector<Linux::ITimerHandler*> timers;
};

class Vst3Editor final : public Editor
{
public:
    explicit Vst3Editor(const std::string& bundle)
    {
        const std::string name = bundle.substr(bundle.rfind('/') + 1, bundle.size() - bundle.rfind('/') - 6);
        library_ = dlopen((bundle + "/Contents/x86_64-linux/" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr)
            return;
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library_, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(library_, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || !entry(library_))
            return;
        factory_ = getFactory();
        PClassInfo info{};
        if (factory_->getClassInfo(0, &info) != kResultOk ||
            factory_->createInstance(info.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&component_)) !=
                kResultOk)
            return;
        component_->initialize(&host_);
        component_->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller_));
        if (controller_ == nullptr)
            return;
        view_ = controller_->createView(Vst::ViewType::kEditor);
        ViewRect size{};
        if (view_ == nullptr || view_->setFrame(&frame_) != kResultOk || view_->getSize(&size) != kResultOk)
            return;
        width = size.getWidth();
        height = size.getHeight();
    }

    ~Vst3Editor() override
    {
        if (view_ != nullptr)
        {
            if (attached_)
                view_->removed();
            view_->setFrame(nullptr);
            view_->release();
        }
        if (controller_ != nullptr)
            controller_->release();
        if (component_ != nullptr)
        {
            component_->terminate();
            component_->release();
        }
        if (factory_ != nullptr)
            factory_->release();
        // The library stays loaded: the engine inside it never unloads while the process runs.
    }

    bool Open(Window parent)
    {
        attached_ = view_ != nullptr &&
                    view_->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID) == kResultOk;
        return attached_;
    }

    void Idle() override
    {
        for (Linux::ITimerHandler* timer : std::vector<Linux::ITimerHandler*>(frame_.timers))
            timer->onTimer();
    }

private:
    void* library_ = nullptr;
    IPluginFactory* factory_ = nullptr;
    Vst::IComponent* component_ = nullptr;
    Vst::IEditController* controller_ = nullptr;
    IPlugView* view_ = nullptr;
    vst3_test::HostApplication host_{u"Focus Test Host"};
    Frame frame_;
    bool attached_ = false;
};

/** The host: a top-level window of its own on a connection of its own, which hears its key presses and holds the
    keyboard focus, as a window manager gives it to the active window. */
class Host
{
public:
    Host() : display_(XOpenDisplay(nullptr)) {}
    ~Host()
    {
        if (display_ == nullptr)
            return;
        if (window_ != 0)
            XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool Usable() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ != nullptr && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    Window MakeWindow(int width, int height)
    {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
        XMapWindow(display_, window_);
        XEvent event{};
        do
            XWindowEvent(display_, window_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
        return window_;
    }

    /** The editor's own window inside the host's; 0 until the editor shows. */
    Window EditorWindow() const
    {
        Window root = 0, parent = 0, found = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, window_, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            for (unsigned i = 0; i < count && found == 0; ++i)
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    found = children[i];
            }
            XFree(children);
        }
        return found;
    }

    Window Focus() const
    {
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus(display_, &focus, &revertTo);
        return focus;
    }

    /** A click with the server's pointer at a point of the host's window. */
    void Click(int x, int y) const
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
        XSync(display_, False);
    }

    void Key(KeySym key) const
    {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }

    /** How many windows show on the screen at the top level (a pop-up menu is one). */
    int TopLevelWindows() const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        int shown = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0 &&
            children != nullptr)
        {
            for (unsigned i = 0; i < count; ++i)
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    ++shown;
            }
            XFree(children);
        }
        return shown;
    }

    /** The pointer moved to a point of the screen, no button pressed. */
    void Move(int x, int y) const
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
    }

    /** The area on the screen of the topmost window shown at the top level (a menu just opened): x, y, w, h. */
    std::vector<int> TopWindowArea() const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<int> area;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0 &&
            children != nullptr)
        {
            for (unsigned i = count; i-- > 0 && area.empty();)
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    area = {attributes.x, attributes.y, attributes.width, attributes.height};
            }
            XFree(children);
        }
        return area;
    }

    /** The pixels of a screen area as the server shows them. */
    std::vector<unsigned long> Pixels(int x, int y, int width, int height) const
    {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(XGetPixel(image, column, row));
        XDestroyImage(image);
        return pixels;
    }

    /** The keys pressed in the host's window since the last call. */
    std::vector<KeySym> TakeKeyPresses() const
    {
        std::vector<KeySym> keys;
        XSync(display_, False);
        XEvent event{};
        while (XCheckTypedWindowEvent(display_, window_, KeyPress, &event))
            keys.push_back(XLookupKeysym(&event.xkey, 0));
        return keys;
    }

private:
    Display* display_;
    Window window_ = 0;
};

struct Format
{
    const char* name;
    bool vst3;
    const char* path;
};

void PrintTo(const Format& format, std::ostream* out)
{
    *out << format.name;
}

const Format kFormats[] = {
    {"vst2", false, VOLTARIUM_KX4_VST_SYNTH},
    {"vst3", true, VOLTARIUM_KX4_VST3_SYNTH},
};

class EditorInHostWindow : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (!host_.Usable())
            GTEST_SKIP() << "needs a display with the test extension; the test command runs it on one of its own";
        XSetErrorHandler(CountFocusError);
        focusErrors = 0;
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
        const Format& format = GetParam();
        Window window = 0;
        if (format.vst3)
        {
            auto editor = std::make_unique<Vst3Editor>(format.path);
            ASSERT_GT(editor->width, 0) << "no view";
            window = host_.MakeWindow(editor->width, editor->height);
            ASSERT_TRUE(editor->Open(window));
            editor_ = std::move(editor);
        }
        else
        {
            auto editor = std::make_unique<Vst2Editor>(format.path);
            ASSERT_GT(editor->width, 0) << "no editor";
            window = host_.MakeWindow(editor->width, editor->height);
            ASSERT_TRUE(editor->Open(window));
            editor_ = std::move(editor);
        }
        hostWindow_ = window;
        ASSERT_TRUE(IdleUntil([&] { return (editorWindow_ = host_.EditorWindow()) != 0; })) << "no editor showed";
        Idle(500); // the scripts paint their first picture
        ASSERT_EQ(host_.Focus(), hostWindow_);
        host_.TakeKeyPresses();
    }

    void TearDown() override
    {
        editor_.reset();
        EXPECT_EQ(focusErrors, 0) << "X errors moving the focus or looking at the host's windows";
        unsetenv("ORX_LOAD_FROM_BUILD_DIRECTORY");
    }

    /** The host's loop for a while: the editor's idle calls every 10 ms. */
    void Idle(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            editor_->Idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    bool IdleUntil(const std::function<bool()>& done, int milliseconds = 5000)
    {
        for (int waited = 0; waited < milliseconds; waited += 20)
        {
            if (done())
                return true;
            Idle(20);
        }
        return done();
    }

    void Click(int x, int y)
    {
        host_.Click(x, y);
        Idle(300);
    }

    void Key(KeySym key)
    {
        host_.Key(key);
        Idle(200);
    }

    /** The keys the host heard since it was last asked, up to `barrier`, a key pressed now that the host is to
        hear: a key that went elsewhere before it, had it been passed on to the host, is among them. Empty when the
        barrier did not come. */
    std::vector<KeySym> KeysUpTo(KeySym barrier)
    {
        std::vector<KeySym> heard;
        host_.Key(barrier);
        IdleUntil(
            [&] {
                const std::vector<KeySym> more = host_.TakeKeyPresses();
                heard.insert(heard.end(), more.begin(), more.end());
                return std::find(heard.begin(), heard.end(), barrier) != heard.end();
            },
            2000);
        return std::find(heard.begin(), heard.end(), barrier) != heard.end() ? heard : std::vector<KeySym>{};
    }

    /** A key pressed over the editor: whether the host heard it. */
    bool ReachesTheHost(KeySym key)
    {
        host_.TakeKeyPresses();
        return KeysUpTo(key) == std::vector<KeySym>{key};
    }

    int Width() const { return editor_->width; }

    // In the editor's top bar: the Patch menu's button, the patch name, a click on which edits it, an empty stretch between the name and the
    // cables' slider, and that slider.
    static constexpr int kMenuX = 40;
    int NameX() const { return Width() / 2; }
    int EmptyX() const { return Width() * 3 / 4; }
    int SliderX() const { return Width() - 80; }
    static constexpr int kBarY = 20;

    Host host_;
    std::unique_ptr<Editor> editor_;
    Window hostWindow_ = 0;
    Window editorWindow_ = 0;
};

TEST_P(EditorInHostWindow, AClickLeavesTheKeyboardWithTheHostWhoseKeysReachIt)
{
    for (const int x : {EmptyX(), SliderX()})
    {
        SCOPED_TRACE(x);
        Click(x, kBarY);
        EXPECT_EQ(host_.Focus(), hostWindow_) << "the click took the keyboard focus";
        EXPECT_TRUE(ReachesTheHost(XK_space));
        EXPECT_TRUE(ReachesTheHost(XK_Escape));
    }
}

// The framework closes its pop-up menus in a process that it does not take to be in front: a click that leaves the
// focus with the host must still count.
TEST_P(EditorInHostWindow, ThePatchMenuStaysOpenWhileTheHostKeepsTheKeyboard)
{
    const int before = host_.TopLevelWindows();
    Click(kMenuX, kBarY);
    ASSERT_TRUE(IdleUntil([&] { return host_.TopLevelWindows() > before; }, 2000)) << "no menu opened";
    // The menu looks at the focus each time it follows the pointer: once it has drawn two items lit in turn under
    // the pointer, it has looked more than once, and a menu that closes for want of the focus has closed.
    const std::vector<int> menu = host_.TopWindowArea();
    ASSERT_EQ(menu.size(), 4u);
    for (const int item : {0, 1})
    {
        // Items are 17 pixels high after a 2-pixel border and a 3-pixel spacer.
        const int top = menu[1] + 2 + 3 + 17 * item + 4;
        const std::vector<unsigned long> unlit = host_.Pixels(menu[0] + 2, top, menu[2] - 4, 9);
        host_.Move(menu[0] + menu[2] / 2, top + 4);
        EXPECT_TRUE(IdleUntil([&] { return host_.Pixels(menu[0] + 2, top, menu[2] - 4, 9) != unlit; }, 2000) ||
                    host_.TopLevelWindows() == before)
            << "the item under the pointer was not drawn lit";
    }
    EXPECT_GT(host_.TopLevelWindows(), before) << "the menu closed by itself";
    EXPECT_EQ(host_.Focus(), hostWindow_);
    Click(EmptyX(), kBarY);
    EXPECT_TRUE(IdleUntil([&] { return host_.TopLevelWindows() == before; }, 2000)) << "a click beside kept the menu";
    EXPECT_TRUE(ReachesTheHost(XK_space));
}

TEST_P(EditorInHostWindow, ATextFieldHoldsTheKeyboardWhileTypedIntoAndGivesItBack)
{
    struct Ending
    {
        const char* name;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"Return", [&] { Key(XK_Return); }},
        {"Escape", [&] { Key(XK_Escape); }},
        {"a click elsewhere", [&] { Click(EmptyX(), kBarY); }},
    };
    for (const Ending& ending : endings)
    {
        SCOPED_TRACE(ending.name);
        Click(NameX(), kBarY);
        EXPECT_EQ(host_.Focus(), editorWindow_) << "the name's field did not take the keyboard";
        host_.TakeKeyPresses();
        host_.Key(XK_x);
        ending.end();
        EXPECT_TRUE(IdleUntil([&] { return host_.Focus() == hostWindow_; }, 1000)) << "the focus was not given back";
        // The editor hands the focus back after it has handled the letter, so the host hears the space after the
        // letter, had the letter been passed on.
        const std::vector<KeySym> heard = KeysUpTo(XK_space);
        EXPECT_FALSE(heard.empty()) << "the host did not hear the space";
        EXPECT_EQ(std::count(heard.begin(), heard.end(), XK_x), 0) << "a letter typed into the field reached the host";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorInHostWindow, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
