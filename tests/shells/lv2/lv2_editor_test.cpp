// The editor as an LV2 host shows it: the X11 UI made in a window of the host's, sized through ui:resize, run by
// the host's idle calls; a value the host sends moves its knob, and a knob turned with the mouse reaches the host
// through write_function inside a touch gesture.

#include "lv2_host.h"

#include "support/x_errors.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lv2_test
{
namespace
{

/** What the editor told its host. */
struct HostSide
{
    Display* display = nullptr;
    Window parent = 0;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::pair<std::uint32_t, float>> writes;
    std::vector<std::pair<std::uint32_t, bool>> touches;
};

int Resize(LV2UI_Feature_Handle handle, int width, int height)
{
    auto* host = static_cast<HostSide*>(handle);
    host->sizes.emplace_back(width, height);
    XResizeWindow(host->display, host->parent, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(host->display, False);
    return 0;
}

void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
           const void* buffer)
{
    if (format == 0 && size == sizeof(float))
        static_cast<HostSide*>(controller)->writes.emplace_back(port, *static_cast<const float*>(buffer));
}

void Touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed)
{
    static_cast<HostSide*>(handle)->touches.emplace_back(port, grabbed);
}

/** A window's pixels as 0xRRGGBB, row by row. */
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

Picture Capture(Display* display, Window window, int width, int height)
{
    Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0)};
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

/** How many colours a picture shows on a grid of every fourth pixel: an unpainted window shows one or two. */
std::size_t DistinctColours(const Picture& picture)
{
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.height; y += 4)
        for (int x = 0; x < picture.width; x += 4)
            colours.insert(picture.pixels[static_cast<std::size_t>(y * picture.width + x)]);
    return colours.size();
}

/** The box around every pixel that differs between two pictures of one size: left, top, right, bottom; empty when
    none does. */
struct Area
{
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

Area ChangedArea(const Picture& a, const Picture& b)
{
    Area area{a.width, a.height, -1, -1};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixels[static_cast<std::size_t>(y * a.width + x)] != b.pixels[static_cast<std::size_t>(y * a.width + x)])
            {
                area.left = std::min(area.left, x);
                area.top = std::min(area.top, y);
                area.right = std::max(area.right, x);
                area.bottom = std::max(area.bottom, y);
            }
    return area;
}

/** Writes the picture as a PNG into the build tree's screenshots folder. */
void SaveScreenshot(const Picture& picture, const std::string& name)
{
    const std::filesystem::path path = std::filesystem::path(VOLTARIUM_SCREENSHOT_DIR) / name;
    std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
            row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(pixel >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::printf("screenshot: %s\n", path.c_str());
}

/** The synth's editor, instantiated as a host instantiates it with the features given, writing to `host`; cleaned
    up as a host cleans it up when it goes, also when a check ends the test early. */
class SynthEditor
{
public:
    SynthEditor(const LV2UI_Descriptor* descriptor, HostSide& host, const LV2_Feature* const* features)
        : descriptor_(descriptor),
          handle_(descriptor->instantiate(descriptor, "urn:orrexa:voltarium-kx4:synth", VOLTARIUM_KX4_LV2_SYNTH, &Write,
                                          &host, &widget_, features))
    {}
    ~SynthEditor()
    {
        if (handle_ != nullptr)
            descriptor_->cleanup(handle_);
    }
    SynthEditor(const SynthEditor&) = delete;
    SynthEditor& operator=(const SynthEditor&) = delete;

    /** What the host passes the editor's calls; null when the editor could not be made. */
    LV2UI_Handle handle() const { return handle_; }

    /** The editor's own window, the widget it gave the host. */
    Window window() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget_)); }

private:
    const LV2UI_Descriptor* descriptor_;
    LV2UI_Widget widget_ = nullptr; // before the handle: instantiate sets it
    LV2UI_Handle handle_;
};

/** A drag with the server's own pointer, as a hand makes it, from one point of the window to another. */
void PointerDrag(Display* display, Window window, int fromX, int fromY, int toX, int toY,
                 const std::function<void()>& between)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    const auto move = [&](int x, int y) {
        XTestFakeMotionEvent(display, -1, rootX + x, rootY + y, CurrentTime);
        XFlush(display);
        between();
    };
    move(fromX, fromY);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XFlush(display);
    between();
    constexpr int kSteps = 16;
    for (int step = 1; step <= kSteps; ++step)
        move(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XFlush(display);
    between();
}

/** The first mapped child of `parent` of the given size, 0 when there is none. */
Window ChildOfSize(Display* display, Window parent, int width, int height)
{
    Window root = 0;
    Window parentOfParent = 0;
    Window found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.width == width &&
                attributes.height == height)
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

TEST(Lv2Editor, OpensInTheHostsWindowFollowsTheHostAndReportsTurns)
{
    setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    struct Connection
    {
        Display* display = XOpenDisplay(nullptr);
        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay(display);
        }
        Display* get() const { return display; }
    } x;
    if (x.get() == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    kx4::testing::IgnoreXErrors(); // as hosts' toolkits do

    World world({VOLTARIUM_KX4_LV2_SYNTH});
    Instance synth(world, "urn:orrexa:voltarium-kx4:synth", 48000.0, 512);
    ASSERT_TRUE(synth.Valid()) << synth.Log();
    synth.Activate();

    HostSide host;
    host.display = x.get();
    host.parent = XCreateSimpleWindow(x.get(), DefaultRootWindow(x.get()), 0, 0, 64, 64, 0, 0, 0);
    XMapWindow(x.get(), host.parent);
    XSync(x.get(), False);

    const std::string library = std::string(VOLTARIUM_KX4_LV2_SYNTH) + "/voltarium_kx4_lv2_synth.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const std::unique_ptr<void, int (*)(void*)> unloading(handle, &dlclose); // after the editor's close below
    const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(handle, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2UI_Descriptor* descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(entry(1), nullptr);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);

    LV2UI_Resize resize{&host, &Resize};
    LV2UI_Touch touch{&host, &Touch};
    const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(host.parent)};
    const LV2_Feature access{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(synth.Get())};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature touchFeature{LV2_UI__touch, &touch};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature map{LV2_URID__map, world.Urids().MapFeature()};
    const LV2_Feature* features[] = {&parent, &access, &resizeFeature, &touchFeature, &idleFeature, &map, nullptr};

    const SynthEditor opened(descriptor, host, features);
    const LV2UI_Handle editor = opened.handle();
    ASSERT_NE(editor, nullptr);
    const Window window = opened.window();
    ASSERT_NE(window, host.parent) << "the widget is the editor's own window inside the host's";
    ASSERT_FALSE(host.sizes.empty()) << "the editor told the host no size";
    const auto [width, height] = host.sizes.back();
    EXPECT_GT(width, 200);
    EXPECT_GT(height, 100);
    EXPECT_EQ(ChildOfSize(x.get(), host.parent, width, height), window);

    // The host's two threads in turn: a block of audio, then the editor's idle.
    const auto runIdle = [&] {
        synth.Run(512);
        EXPECT_EQ(idle->idle(editor), 0);
        XSync(x.get(), False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    };
    const auto idleUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 400; ++i)
        {
            if (done())
                return true;
            runIdle();
        }
        return done();
    };
    Picture shot;
    EXPECT_TRUE(idleUntil([&] { return DistinctColours(shot = Capture(x.get(), window, width, height)) > 3; }))
        << "the scripts painted no picture";
    for (int i = 0; i < 20; ++i)
        runIdle();
    shot = Capture(x.get(), window, width, height);
    SaveScreenshot(shot, "lv2/editor_synth.png");

    // The host tells the editor of Macro 1 at its top (its own port keeps the old value, so only the editor's path
    // can turn the knob): the knob turns on the screen.
    const std::uint32_t macro = synth.Index("param_0");
    const float top = 10.0f; // volts
    descriptor->port_event(editor, macro, sizeof(float), 0, &top);
    Area knob;
    EXPECT_TRUE(idleUntil([&] { return !(knob = ChangedArea(shot, Capture(x.get(), window, width, height))).Empty(); }))
        << "the knob did not follow the host";
    for (int i = 0; i < 20; ++i)
        runIdle();
    SaveScreenshot(Capture(x.get(), window, width, height), "lv2/editor_synth_macro_at_top.png");
    std::printf("the knob changed within %d,%d to %d,%d\n", knob.left, knob.top, knob.right, knob.bottom);

    // Dragged down with the mouse, it reports its values to the host between a touch and a release.
    if (!knob.Empty())
    {
        host.writes.clear();
        host.touches.clear();
        PointerDrag(x.get(), window, knob.CentreX(), knob.CentreY(), knob.CentreX(), knob.CentreY() + 60, runIdle);
        idleUntil([&] { return !host.touches.empty() && !host.touches.back().second; });
        ASSERT_FALSE(host.writes.empty()) << "the turn reached the host not at all";
        EXPECT_EQ(host.writes.back().first, macro);
        EXPECT_LT(host.writes.back().second, top);
        ASSERT_GE(host.touches.size(), 2u);
        EXPECT_EQ(host.touches.front(), std::make_pair(macro, true));
        EXPECT_EQ(host.touches.back(), std::make_pair(macro, false));
    }
}

TEST(Lv2Editor, TakesTheHostsScaleAndFollowsTheSizeTheHostGives)
{
    setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    const std::unique_ptr<Display, int (*)(Display*)> closingDisplay(display, &XCloseDisplay);
    kx4::testing::IgnoreXErrors();

    World world({VOLTARIUM_KX4_LV2_SYNTH});
    Instance synth(world, "urn:orrexa:voltarium-kx4:synth", 48000.0, 512);
    ASSERT_TRUE(synth.Valid()) << synth.Log();
    synth.Activate();
    HostSide host;
    host.display = display;
    host.parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    XMapWindow(display, host.parent);
    XSync(display, False);

    const std::string library = std::string(VOLTARIUM_KX4_LV2_SYNTH) + "/voltarium_kx4_lv2_synth.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const std::unique_ptr<void, int (*)(void*)> unloading(handle, &dlclose);
    const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(handle, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2UI_Descriptor* descriptor = entry(0);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    // Offered by the editor: the host tells it the size it gave, passing the editor's own handle.
    const auto* editorResize = static_cast<const LV2UI_Resize*>(descriptor->extension_data(LV2_UI__resize));
    ASSERT_NE(editorResize, nullptr);
    const auto* editorOptions = static_cast<const LV2_Options_Interface*>(descriptor->extension_data(LV2_OPTIONS__interface));
    ASSERT_NE(editorOptions, nullptr);

    // The host's scale at instantiation: the editor asks for its size at that scale. The ratio of two requests
    // shows it, whatever size the scripts choose.
    const float scale = 1.5f;
    UridMap& urids = world.Urids();
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_UI__scaleFactor), sizeof(float), urids.Map(LV2_ATOM__Float), &scale},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    LV2UI_Resize resize{&host, &Resize};
    const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(host.parent)};
    const LV2_Feature access{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(synth.Get())};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature map{LV2_URID__map, urids.MapFeature()};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature* features[] = {&parent, &access, &resizeFeature, &map, &optionsFeature, nullptr};
    const SynthEditor opened(descriptor, host, features);
    const LV2UI_Handle editor = opened.handle();
    ASSERT_NE(editor, nullptr);
    const Window window = opened.window();
    ASSERT_FALSE(host.sizes.empty());
    const auto [scaledWidth, scaledHeight] = host.sizes.back();

    const float one = 1.0f;
    const LV2_Options_Option unscaled[] = {
        {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_UI__scaleFactor), sizeof(float), urids.Map(LV2_ATOM__Float), &one},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    EXPECT_EQ(editorOptions->set(editor, unscaled), static_cast<std::uint32_t>(LV2_OPTIONS_SUCCESS));
    const auto [width, height] = host.sizes.back();
    EXPECT_NEAR(scaledWidth, width * scale, 1.0);
    EXPECT_NEAR(scaledHeight, height * scale, 1.0);

    const auto runIdle = [&] {
        synth.Run(512);
        EXPECT_EQ(idle->idle(editor), 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    };
    const auto windowSize = [&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        return std::make_pair(attributes.width, attributes.height);
    };

    // The host gives a smaller window and tells the editor, which follows it.
    const std::size_t requests = host.sizes.size();
    const std::pair<int, int> given{width - 300, height - 150};
    XResizeWindow(display, host.parent, static_cast<unsigned>(given.first), static_cast<unsigned>(given.second));
    EXPECT_EQ(editorResize->ui_resize(editor, given.first, given.second), 0);
    for (int i = 0; i < 40 && windowSize() != given; ++i)
        runIdle();
    EXPECT_EQ(windowSize(), given);
    for (int i = 0; i < 20; ++i)
        runIdle();
    SaveScreenshot(Capture(display, window, given.first, given.second), "lv2/editor_synth_resized_by_host.png");

    // A host's X11 embedding resizes the editor's window itself (larger): the editor is laid out anew, so the
    // strip it gained is painted, not left black.
    const std::pair<int, int> grown{given.first + 200, given.second};
    XResizeWindow(display, window, static_cast<unsigned>(grown.first), static_cast<unsigned>(grown.second));
    XResizeWindow(display, host.parent, static_cast<unsigned>(grown.first), static_cast<unsigned>(grown.second));
    for (int i = 0; i < 40; ++i)
        runIdle();
    EXPECT_EQ(windowSize(), grown);
    const Picture shot = Capture(display, window, grown.first, grown.second);
    Picture strip{200, grown.second, {}};
    for (int y = 0; y < grown.second; ++y)
        for (int x = given.first; x < grown.first; ++x)
            strip.pixels.push_back(shot.pixels[static_cast<std::size_t>(y * grown.first + x)]);
    EXPECT_GT(DistinctColours(strip), 3u) << "the strip the editor gained is not painted";
    SaveScreenshot(shot, "lv2/editor_synth_grown_by_host.png");
    EXPECT_EQ(host.sizes.size(), requests); // the host's own sizes are not asked back
}

} // namespace
} // namespace lv2_test
