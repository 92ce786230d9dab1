// Both LV2 plug-ins in a host built on lilv, as Linux hosts load them, running in a locale with a decimal comma on
// a display without an XSETTINGS manager. Each step of a session (the scan, an instance made, activated and run,
// its state saved and restored, its editor opened in the host's window and closed, the instance freed, the
// library unloaded) is watched for what a plug-in must leave to its host: no process started, no close() of a
// descriptor it does not own, no locale set, the host's locale, signal settings (every signal's handler, flags and
// mask, and the host thread's blocked signals), environment and working folder as they were.

#include "close_watch.h"
#include "process_watch.h"

#include "shells/lv2/lv2_host.h"

#include "support/counting_setlocale.h"
#include "support/decimal_comma_locale.h"
#include "support/locale_names.h"
#include "support/required_locales.h"
#include "support/signal_settings.h"
#include "support/x_errors.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Drives each plug-in through one host session and turns the state of the process after every step
// into a row of a table. SetUp prepares the locale, the display and the environment first, since
// StepTable takes its starting baseline when it is built and would otherwise count that
// preparation against the plug-in. Each call of After compares the process with the last baseline,
// through ProcessSettings and the watchers' counters, then takes a new one. HostedEditor does the
// editor's part of the session, and its lifetime marks the opening and the closing. The rows are
// judged together at the end, so one bad step does not hide the later ones.
extern char** environ;

namespace host_safety_test
{
namespace
{

using kx4::testing::DecimalCommaLocale;

struct Lv2PlugIn
{
    const char* name;
    const char* bundle;
    const char* uri;
    const char* library;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter instead
// of the bytes of the struct.
void PrintTo(const Lv2PlugIn& plugIn, std::ostream* out)
{
    *out << plugIn.name;
}

// The bundle must be a directory path without the need for a trailing slash: HostedEditor joins it
// to the library name with "/" for dlopen. The uri has to match the one lilv finds in that bundle,
// or the lookup in the test gives null.
const Lv2PlugIn kLv2PlugIns[] = {
    {"lv2_synth", VOLTARIUM_KX4_LV2_SYNTH, "urn:orrexa:voltarium-kx4:synth", "voltarium_kx4_lv2_synth.so"},
    {"lv2_effect", VOLTARIUM_KX4_LV2_EFFECT, "urn:orrexa:voltarium-kx4:effect", "voltarium_kx4_lv2_effect.so"},
};

/** What the process keeps for all its code: signal settings, environment, working folder. */
struct ProcessSettings
{
    kx4::testing::SignalSettings signals;
    std::vector<std::string> environment;
    std::string folder;

    static ProcessSettings Now()
    {
        ProcessSettings now;
        now.signals = kx4::testing::SignalSettings::Now();
        for (char** variable = environ; *variable != nullptr; ++variable)
            now.environment.emplace_back(*variable);
        std::sort(now.environment.begin(), now.environment.end());
        char buffer[4096] = {};
        // A getcwd that fails, for instance on a path longer than the buffer, is recorded as an
        // empty folder.
        now.folder = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
        return now;
    }

    /** The entries of each kind that differ from `before`, by name (signals with what changed); empty for none. */
    std::string ChangesFrom(const ProcessSettings& before) const
    {
        // The entries of `a` that `b` lacks, by their names (a variable's name).
        const auto differing = [](std::vector<std::string> a, std::vector<std::string> b, char separator) {
            // set_difference needs both ranges sorted. Sorting also makes the order of the
            // variables irrelevant, which matters because the test unsets a variable and sets it
            // again, and that may move it within environ.
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            std::vector<std::string> out;
            std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
            std::string names;
            for (const std::string& entry : out)
                names += (names.empty() ? "" : ",") + entry.substr(0, entry.find(separator));
            return names;
        };
        std::string changes;
        // Entries are compared whole, as NAME=value, in both directions. A variable added shows
        // under "environment", one removed under "environment lost", and one whose value changed
        // under both: LANG=C turned into LANG=de gives " environment LANG environment lost LANG".
        if (const auto signalChanges = signals.ChangesFrom(before.signals); !signalChanges.empty())
            changes += " signals: " + signalChanges;
        if (const auto names = differing(environment, before.environment, '='); !names.empty())
            changes += " environment " + names;
        if (const auto names = differing(before.environment, environment, '='); !names.empty())
            changes += " environment lost " + names;
        if (folder != before.folder)
            changes += " folder";
        return changes;
    }
};

/** One row per step: what the step did that it must not. */
class StepTable
{
public:
    explicit StepTable(std::string hostLocale) : hostLocale_(std::move(hostLocale)) { Reset(); }

    void After(const char* step)
    {
        Row row;
        row.step = step;
        row.processes = kx4::testing::TakeProcessStarts();
        row.badCloses = kx4::testing::TakeBadCloses().size();
        // The counter only has meaning as a difference: 3 at the last baseline and 5 now means
        // this step set the locale twice.
        row.localesSet = kx4::testing::LocalesSet() - locales_;
        // The locale is judged against the host's own, not against the previous step, so a locale
        // left changed marks each row until it is put back. Settings are compared with the last
        // baseline and so mark only the step that changed them.
        row.locale = kx4::testing::ProcessLocale();
        const ProcessSettings now = ProcessSettings::Now();
        row.settings = now.ChangesFrom(settings_);
        rows_.push_back(row);
        Reset();
    }

    std::string Table() const
    {
        std::string table = "  step            processes  bad closes  locales set  host's locale  process settings\n";
        for (const Row& row : rows_)
        {
            // snprintf cuts a row that does not fit to 511 characters. That affects the printout
            // alone, as AllClean reads the rows themselves.
            char line[512];
            std::snprintf(line, sizeof line, "  %-15s %-10s %-11zu %-12d %-14s %s\n", row.step.c_str(),
                          row.processes.empty() ? "none" : row.processes.c_str(), row.badCloses, row.localesSet,
                          row.locale == hostLocale_ ? "kept" : row.locale.c_str(),
                          row.settings.empty() ? "unchanged" : row.settings.c_str());
            table += line;
        }
        return table;
    }

    bool AllClean() const
    {
        return std::all_of(rows_.begin(), rows_.end(), [this](const Row& row) {
            return row.processes.empty() && row.badCloses == 0 && row.localesSet == 0 && row.locale == hostLocale_ &&
                   row.settings.empty();
        });
    }

private:
    struct Row
    {
        std::string step;
        std::string processes;
        std::size_t badCloses = 0;
        int localesSet = 0;
        std::string locale;
        std::string settings;
    };

    void Reset()
    {
        locales_ = kx4::testing::LocalesSet();
        settings_ = ProcessSettings::Now();
    }

    std::string hostLocale_;
    int locales_ = 0;
    ProcessSettings settings_;
    std::vector<Row> rows_;
};

/** The plug-in's editor in a window of the host's, run by idle calls; closed when this ends. */
class HostedEditor
{
public:
    HostedEditor(const Lv2PlugIn& plugIn, lv2_test::Instance& instance, Display* display) : display_(display)
    {
        parent_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
        XMapWindow(display, parent_);
        // Makes the server handle the create and map requests before the editor is given the
        // window's id; an editor with an X connection of its own could otherwise name a window
        // that does not exist yet.
        XSync(display, False);
        // Each early return from here on leaves handle_ null, which Open() reports to the test.
        library_ = dlopen((std::string(plugIn.bundle) + "/" + plugIn.library).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr)
            return;
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library_, "lv2ui_descriptor"));
        descriptor_ = entry != nullptr ? entry(0) : nullptr;
        if (descriptor_ == nullptr)
            return;
        idle_ = static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
        // The window id itself travels in the data pointer, not the address of a variable holding
        // it.
        const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(parent_)};
        // Gives the editor direct access to the running instance, so the instance must outlive
        // this object; the test closes the editor's scope before it frees the instance.
        const LV2_Feature access{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance.Get())};
        const LV2_Feature idle{LV2_UI__idleInterface, nullptr};
        const LV2_Feature* features[] = {&parent, &access, &idle, nullptr};
        LV2UI_Widget widget = nullptr;
        // The write callback does nothing, so port values the editor sends through it go nowhere.
        handle_ = descriptor_->instantiate(descriptor_, plugIn.uri, plugIn.bundle,
                                           [](LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr,
                                           &widget, features);
    }

    // The order matters: cleanup runs while the parent window still exists, because destroying a
    // window destroys its children too, and dlclose comes last because the cleanup code lives in
    // the library.
    ~HostedEditor()
    {
        if (handle_ != nullptr)
            descriptor_->cleanup(handle_);
        XDestroyWindow(display_, parent_);
        XSync(display_, False);
        if (library_ != nullptr)
            dlclose(library_);
    }

    bool Open() const { return handle_ != nullptr && idle_ != nullptr; }

    /** The host's idle calls for a while, as its loop makes them. */
    void Idle(int milliseconds)
    {
        // Counts only the sleeps, so 300 gives 20 idle calls and takes somewhat longer than 300
        // ms.
        for (int waited = 0; waited < milliseconds && Open(); waited += 15)
        {
            idle_->idle(handle_);
            XSync(display_, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

private:
    Display* display_;
    Window parent_ = 0;
    void* library_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
};

class Lv2PlugInInHost : public ::testing::TestWithParam<Lv2PlugIn>
{
protected:
    void SetUp() override
    {
        KX4_REQUIRE_TEST_LOCALE(comma_.WhyNot());
        // These three checks guard against an empty pass: if a watcher were not in place, its
        // column would read as clean whatever the plug-in did.
        ASSERT_TRUE(kx4::testing::SetLocaleIsCounted());
        ASSERT_TRUE(kx4::testing::ClosesAreWatched()) << "the program's close() is not the one libraries call";
        ASSERT_TRUE(kx4::testing::ProcessStartsAreWatched());
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it on an X server of its own";
        kx4::testing::IgnoreXErrors();
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
        ASSERT_NE(setlocale(LC_ALL, DecimalCommaLocale::kName), nullptr);
        // Discards what the setup itself caused, so that the first step starts from nothing.
        kx4::testing::TakeProcessStarts();
        kx4::testing::TakeBadCloses();
    }

    // GoogleTest runs this after a skipped or failed SetUp as well, hence the check for a display
    // that was not opened.
    void TearDown() override
    {
        setlocale(LC_ALL, "C");
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    DecimalCommaLocale comma_;
    kx4::testing::HostSignalSettings signals_;
    Display* display_ = nullptr;
};

TEST_P(Lv2PlugInInHost, NoStepTouchesWhatBelongsToTheHost)
{
    const Lv2PlugIn& plugIn = GetParam();
    const std::string signalsBefore = kx4::testing::SignalSettings::Now().Describe();
    StepTable steps(DecimalCommaLocale::kName);
    {
        auto world = std::make_unique<lv2_test::World>(std::vector<std::string>{plugIn.bundle});
        const LilvPlugin* plugin = world->Plugin(plugIn.uri);
        ASSERT_NE(plugin, nullptr);
        // Asking for the name makes lilv read the plug-in's own data, which it loads lazily; the
        // returned node belongs to the caller.
        lilv_node_free(lilv_plugin_get_name(plugin));
        steps.After("load (scan)");

        // With no scripts to run (a data root without them), the plug-in must refuse to be made.
        {
            const char* root = std::getenv("ORX_DATA_ROOT");
            // Copied before setenv, which may invalidate the pointer from getenv. The optional
            // keeps "unset" apart from "set to empty", as restoring one as the other would show up
            // as a changed environment in this step's row.
            const std::optional<std::string> hostRoot = root != nullptr ? std::optional<std::string>(root) : std::nullopt;
            unsetenv("ORX_LOAD_FROM_BUILD_DIRECTORY");
            setenv("ORX_DATA_ROOT", "/nonexistent/voltarium-data-root", 1);
            LilvInstance* refused = lilv_plugin_instantiate(plugin, 48000.0, nullptr);
            // An EXPECT rather than an ASSERT, so that a failure still reaches the lines that
            // restore the environment.
            EXPECT_EQ(refused, nullptr) << "made without its scripts";
            if (refused != nullptr)
                lilv_instance_free(refused);
            if (hostRoot)
                setenv("ORX_DATA_ROOT", hostRoot->c_str(), 1);
            else
                unsetenv("ORX_DATA_ROOT");
            setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
        }
        steps.After("refused create");

        auto instance = std::make_unique<lv2_test::Instance>(*world, plugIn.uri, 48000.0, 512);
        ASSERT_TRUE(instance->Valid()) << instance->Log();
        steps.After("create");

        instance->Activate();
        steps.After("activate");

        // Eight blocks of 512 frames are 4096 frames, about 85 ms at 48000 Hz. The first carries a
        // MIDI note-on for key 60 at velocity 100, and no note-off follows.
        for (int block = 0; block < 8; ++block)
            instance->Run(512, block == 0 ? std::vector<lv2_test::Event>{{0, {0x90, 60, 100}}}
                                          : std::vector<lv2_test::Event>{});
        steps.After("run");

        const std::string state = instance->SaveState();
        ASSERT_FALSE(state.empty());
        steps.After("save state");

        ASSERT_TRUE(instance->RestoreState(state));
        EXPECT_EQ(instance->Log(), "");
        steps.After("restore state");

        {
            // The inner scope ends the editor's life before the "close editor" row is taken, while
            // the instance is still active.
            HostedEditor editor(plugIn, *instance, display_);
            ASSERT_TRUE(editor.Open());
            editor.Idle(300);
            steps.After("open editor");
        }
        steps.After("close editor");

        instance->Deactivate();
        // The instance goes before the world, which owns the lilv data the instance was made from.
        instance.reset();
        steps.After("close");
        world.reset();
    }
    steps.After("unload");
    // Printed on success too, and before the verdict, whose message refers to it.
    std::printf("%s in a host in %s whose signal settings are: %s\nwhat each step did:\n%s", plugIn.name,
                DecimalCommaLocale::kName, signalsBefore.c_str(), steps.Table().c_str());
    EXPECT_TRUE(steps.AllClean()) << plugIn.name << " touched what belongs to its host (the table above)";
}

// GoogleTest allows only letters, digits and underscores in these names, and they must differ; the
// first case ends in "/lv2_synth".
INSTANTIATE_TEST_SUITE_P(EachPlugIn, Lv2PlugInInHost, ::testing::ValuesIn(kLv2PlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
