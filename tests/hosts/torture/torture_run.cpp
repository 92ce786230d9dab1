/*
 * Plays random sessions against a TortureFormat: the main thread creates, frees, edits, clicks and
 * saves while a second thread processes blocks of every live instance. RunTorture settles the
 * host's own settings, records the process as a baseline, then hands one seed after another to a
 * single Run, which stops at the first fault. Random numbers come from the seed, so a replay draws
 * the same ones, though the timing of the two threads can differ. audioLock_ keeps the audio
 * thread out of instances being made or freed, and calls into the plug-in go through CallWatch.
 */
#include "hosts/torture/torture_run.h"

#include "hosts/torture/call_watch.h"
#include "hosts/torture/process_state.h"
#include "hosts/torture/x_host.h"
#include "support/decimal_comma_locale.h"
#include "support/window_manager.h"

#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace torture
{
namespace
{

// The formats size their own slot tables to match, as the LV2 host does with eight.
constexpr int kMaxInstances = 8;
// The watch calls slot 0 the main thread in its report and the other one the audio thread.
constexpr int kMainSlot = 0;
constexpr int kAudioSlot = 1;
constexpr std::array<double, 6> kRates{22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
// AudioLoop takes a remainder by half of this length, so no entry may be below 2.
constexpr std::array<int, 5> kMaxBlocks{64, 256, 512, 1024, 4096};

// Keys a user types into a field or at a panel: letters, digits, the ones that end or leave an edit, moves.
constexpr std::array<unsigned long, 22> kKeys{
    XK_a,    XK_z,     XK_M,  XK_0,    XK_7,    XK_space, XK_Return, XK_Escape, XK_Tab,   XK_BackSpace, XK_Delete,
    XK_Left, XK_Right, XK_Up, XK_Down, XK_Home, XK_End,   XK_minus,  XK_period, XK_comma, XK_KP_Enter,  XK_F1};

// What a crash prints before the stacks: the seed and step it came in, and the line that replays it. Written at
// each step, read only by the signal handler.
char gCrashContext[2048] = "before the first step";
// Indexed by signal number and filled when the handlers are installed, so that OnCrash can put
// back what was there.
struct sigaction gPreviousCrashActions[NSIG];

// Uses write rather than stdio, because the crash may have come while stdio or the allocator held
// a lock.
void OnCrash(int signal)
{
    const char head[] = "\nCRASH at ";
    ssize_t ignored = write(STDERR_FILENO, head, sizeof head - 1);
    ignored = write(STDERR_FILENO, gCrashContext, strnlen(gCrashContext, sizeof gCrashContext));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    // The handler before ours (the crash report's stacks, a sanitizer's) takes over: the fault repeats on
    // return, a raised signal is raised again.
    sigaction(signal, &gPreviousCrashActions[signal], nullptr);
    // The signal is blocked while its own handler runs, so this one stays pending and reaches the
    // restored handler when OnCrash returns.
    raise(signal);
}

// Must run before the baseline is taken: signal handlers are part of ProcessState, and installing
// these later would be reported as a change.
void ReportCrashesWithTheStep()
{
    struct sigaction action
    {};
    action.sa_handler = &OnCrash;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
        sigaction(signal, &action, &gPreviousCrashActions[signal]);
}

// What the runner knows of one instance. The main thread alone writes it; the audio thread reads
// live, kind-independent rate and maxBlock under audioLock_, so those change only with the lock
// held.
struct Slot
{
    bool live = false;
    int kind = 0;
    double rate = 48000.0;
    int maxBlock = 512;
    bool editor = false;
    Window frame = 0;
    int window = 0; // which host window holds the frame
    int width = 0;
    int height = 0;
};

// Holds the state of the whole run. Slots and windows are used by one seed after another, while
// the counters and the descriptors kept after the last instance carry over. It stores references,
// so everything passed to the constructor must outlive it.
class Run
{
public:
    Run(const TortureOptions& options, TortureFormat& format, XHost& x, CallWatch& watch, const ProcessState& baseline,
        const std::map<int, std::string>& hostThreads)
        : options_(options), format_(format), x_(x), watch_(watch), baseline_(baseline), hostThreads_(hostThreads)
    {}

    /** Runs one seed; the first fault, or none. */
    std::optional<std::string> Seed(std::uint64_t seed, int steps, std::chrono::steady_clock::time_point end);

    int StepsTaken() const { return stepsTaken_; }
    int XErrors() const { return xErrors_; }
    int MostInstances() const { return mostInstances_; }
    std::string Counts() const;

private:
    void Step(Random& random);
    void Check();
    void CheckAllGone();
    void Fault(const std::string& what);

    void Create(Random& random);
    void Destroy(int slot);
    void OpenEditor(int slot, Random& random);
    void CloseEditor(int slot);
    void Idle(int milliseconds);
    bool EditorPoint(int slot, Random& random, int& x, int& y);
    void AudioLoop(std::uint64_t seed);
    std::vector<MidiEvent> RandomMidi(Random& random, int frames);

    int LiveCount() const;
    int RandomLive(Random& random) const;
    int RandomEditor(Random& random) const;

    // Runs a call under the watch in the main thread's slot. Use it on that thread only and never
    // inside another Main, since the inner call would end the outer one's bound.
    template <typename Call>
    decltype(auto) Main(const char* name, Call&& call)
    {
        return watch_.Run(kMainSlot, name, std::forward<Call>(call));
    }

    const TortureOptions& options_;
    TortureFormat& format_;
    XHost& x_;
    CallWatch& watch_;
    const ProcessState& baseline_;
    const std::map<int, std::string>& hostThreads_;

    std::array<Slot, kMaxInstances> slots_{};
    std::vector<Window> windows_;
    // The most instances this seed keeps at once, drawn anew by Seed.
    int cap_ = 1;
    // The name of the latest step, used in the replay context and the fault text.
    std::string step_;
    std::optional<std::string> fault_;
    // Both threads report faults, so Fault stores them under this lock.
    std::mutex faultLock_;
    std::mutex audioLock_; // held by the audio thread for each round of blocks, by the main thread to make or free
    std::atomic<bool> audioRuns_{false};
    std::atomic<int> blocks_{0};
    // 0 until the audio thread has stored its id; CheckAllGone leaves that id out of the threads
    // it objects to.
    std::atomic<int> audioThread_{0};
    // Empty until the last instance has gone for the first time in the run, then kept across
    // seeds.
    std::optional<std::map<int, std::string>> descriptorsWhenAllGone_;
    int stepsTaken_ = 0;
    int xErrors_ = 0;
    int mostInstances_ = 0;
    std::map<std::string, int> counts_;
};

int Run::LiveCount() const
{
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.live; }));
}

// Collects the live slots first, so each has an equal chance: with 1, 4 and 6 live, a draw of 5
// gives index 5 % 3 = 2, slot 6. With none it returns -1 and draws nothing.
int Run::RandomLive(Random& random) const
{
    std::vector<int> live;
    for (int i = 0; i < kMaxInstances; ++i)
        if (slots_[i].live)
            live.push_back(i);
    return live.empty() ? -1 : live[random() % live.size()];
}

int Run::RandomEditor(Random& random) const
{
    std::vector<int> open;
    for (int i = 0; i < kMaxInstances; ++i)
        if (slots_[i].live && slots_[i].editor)
            open.push_back(i);
    return open.empty() ? -1 : open[random() % open.size()];
}

// Keeps the first fault only, as later ones may merely follow from it.
void Run::Fault(const std::string& what)
{
    const std::lock_guard<std::mutex> hold(faultLock_);
    if (!fault_.has_value())
        fault_ = what;
}

std::string Run::Counts() const
{
    std::ostringstream text;
    for (const auto& [name, count] : counts_)
        text << "  " << name << ": " << count << "\n";
    return text.str();
}

// Lets the editors and the X connection work for a while. The check comes at the end, so even 0 ms
// gives each open editor one idle call and drains the events once.
void Run::Idle(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do
    {
        for (int i = 0; i < kMaxInstances; ++i)
            if (slots_[i].live && slots_[i].editor)
                Main("editor idle", [&] { format_.IdleEditor(i); });
        x_.DrainEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

void Run::Create(Random& random)
{
    const auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.live; });
    // At the seed's limit the step does nothing, yet it is still counted as a create.
    if (free == slots_.end() || LiveCount() >= cap_)
        return;
    const int slot = static_cast<int>(free - slots_.begin());
    Slot& s = slots_[slot];
    std::string why;
    // Held until live is set, so the audio thread cannot meet a slot that is only half filled in.
    const std::lock_guard<std::mutex> hold(audioLock_);
    // Clears what the previous instance left, such as its window and size.
    s = Slot{};
    s.kind = static_cast<int>(random() % static_cast<unsigned>(format_.Kinds()));
    s.rate = kRates[random() % kRates.size()];
    s.maxBlock = kMaxBlocks[random() % kMaxBlocks.size()];
    if (!Main("create", [&] { return format_.Create(slot, s.kind, s.rate, s.maxBlock, why); }))
    {
        Fault("no instance: " + why);
        return;
    }
    s.live = true;
    mostInstances_ = std::max(mostInstances_, LiveCount());
}

// The editor goes first, while its instance still exists and audio still runs; only the freeing
// itself stops the audio thread. The lock is released before CheckAllGone, which can wait for
// seconds.
void Run::Destroy(int slot)
{
    if (slots_[slot].editor)
        CloseEditor(slot);
    {
        const std::lock_guard<std::mutex> hold(audioLock_);
        Main("destroy", [&] { format_.Destroy(slot); });
        slots_[slot].live = false;
    }
    if (LiveCount() == 0)
        CheckAllGone();
}

void Run::OpenEditor(int slot, Random& random)
{
    Slot& s = slots_[slot];
    // A window of its own for the editor, or one of the host's windows that holds others.
    if (windows_.empty() || (windows_.size() < 3 && random() % 3 == 0))
        windows_.push_back(
            x_.MakeWindow(static_cast<int>(random() % 300), 60 + static_cast<int>(random() % 200), 1500, 1000));
    s.window = static_cast<int>(random() % windows_.size());
    // Made at 640 by 400 and resized once the editor has told its own size.
    s.frame = x_.MakeFrame(windows_[static_cast<std::size_t>(s.window)], static_cast<int>(random() % 200),
                           static_cast<int>(random() % 150), 640, 400);
    int width = 0;
    int height = 0;
    // A refusal is not a fault, since a plug-in may have no editor. The frame goes again and the
    // slot stays as it was.
    if (!Main("open editor", [&] { return format_.OpenEditor(slot, s.frame, width, height); }))
    {
        x_.Destroy(s.frame);
        s.frame = 0;
        return;
    }
    s.editor = true;
    // At least 1, because EditorPoint takes remainders by the width and height.
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
    x_.Resize(s.frame, s.width, s.height);
    XRaiseWindow(x_.Get(), windows_[static_cast<std::size_t>(s.window)]);
}

// Closes the editor while its frame still exists. The step "window gone before close" takes the
// opposite order on purpose and therefore does not come through here.
void Run::CloseEditor(int slot)
{
    Slot& s = slots_[slot];
    Main("close editor", [&] { format_.CloseEditor(slot); });
    s.editor = false;
    x_.Destroy(s.frame);
    s.frame = 0;
}

// Picks a point in the editor and turns it into screen coordinates. It returns false, without
// drawing a number, when the frame is not visible; Step then falls through to a later branch.
bool Run::EditorPoint(int slot, Random& random, int& x, int& y)
{
    const Slot& s = slots_[slot];
    if (!x_.Viewable(s.frame))
        return false;
    // A third of the points fall on the name field in the middle of the top bar, the rest anywhere.
    const bool nameField = random() % 3 == 0;
    // For a width of 800 the name field's points lie between 370 and 430 across, and between 8 and
    // 32 down.
    const int localX = nameField ? s.width / 2 + static_cast<int>(random() % 61) - 30
                                 : static_cast<int>(random() % static_cast<unsigned>(s.width));
    const int localY =
        nameField ? 8 + static_cast<int>(random() % 25) : static_cast<int>(random() % static_cast<unsigned>(s.height));
    x_.ScreenPoint(s.frame, localX, localY, x, y);
    return true;
}

// Makes 0 to 4 messages for one block, well-formed and broken ones mixed, and returns them ordered
// by frame.
std::vector<MidiEvent> Run::RandomMidi(Random& random, int frames)
{
    std::vector<MidiEvent> events;
    const int count = static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i)
    {
        MidiEvent event;
        // An empty block has no valid frame, so 0 stands in and the remainder by zero is avoided.
        event.frame = frames > 0 ? static_cast<int>(random() % static_cast<unsigned>(frames)) : 0;
        // Gives 0 to 127, the range of a MIDI data byte, whose top bit is clear.
        const auto byte = [&random] { return static_cast<std::uint8_t>(random() % 128); };
        switch (random() % 8)
        {
        case 0: // a note on, or its off
        case 1:
            // Any of the 16 channels, with notes from 36 to 83.
            event.bytes = {static_cast<std::uint8_t>((random() % 2 ? 0x90 : 0x80) | (random() % 16)),
                           static_cast<std::uint8_t>(36 + random() % 48), byte()};
            break;
        case 2: // a controller, pitch bend, pressure
            event.bytes = {static_cast<std::uint8_t>(0xB0 | (random() % 16)), byte(), byte()};
            break;
        case 3:
            event.bytes = {static_cast<std::uint8_t>(0xE0 | (random() % 16)), byte(), byte()};
            break;
        case 4:
            event.bytes = {static_cast<std::uint8_t>(0xD0 | (random() % 16)), byte()};
            break;
        // Either a lone status byte from 0x80 to 0xFF or, half the time, two data bytes in its
        // place.
        case 5: // cut short, or data without a status
            event.bytes = {static_cast<std::uint8_t>(0x80 | (random() % 0x80))};
            if (random() % 2)
                event.bytes = {byte(), byte()};
            break;
        // The bytes after the status are not limited to 127, and one message in three is emptied
        // altogether.
        case 6: // system messages, a status where data belongs, an empty one
            event.bytes = {static_cast<std::uint8_t>(0xF0 | (random() % 16)), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())};
            if (random() % 3 == 0)
                event.bytes.clear();
            break;
        // Half of these lie 1 to 100 frames before the block, the others 0 to 99 frames past its
        // last one.
        default: // a frame outside the block
            event.bytes = {0x90, 60, 100};
            event.frame =
                random() % 2 ? -1 - static_cast<int>(random() % 100) : frames + static_cast<int>(random() % 100);
            break;
        }
        events.push_back(std::move(event));
    }
    // Frames must rise through the list. A stable sort also leaves messages on the same frame in
    // the order they were made.
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.frame < b.frame; });
    return events;
}

// The body of the audio thread: each round changes the transport now and then, then runs one block
// through every live instance, until Seed clears audioRuns_.
void Run::AudioLoop(std::uint64_t seed)
{
    audioThread_ = ThisThread();
    // A generator of its own. Sharing the main thread's would need a lock and would let the timing
    // of the threads decide who gets which number.
    Random random(seed ^ 0x5eedau);
    Transport transport;
    const bool pastMaximum = format_.BlocksPastMaximum();
    while (audioRuns_)
    {
        {
            // Held for the whole round, so no instance is made or freed between the check of live
            // and the call to Process.
            const std::lock_guard<std::mutex> hold(audioLock_);
            // Transport: starts, stops, jumps, tempo and metre changes now and then.
            const unsigned change = static_cast<unsigned>(random() % 64);
            // Four rounds in 64 change something. A jump lands between -10 and 239.75 quarters, so
            // plug-ins also see a position before the start; the tempo goes from 20 to 299.9.
            if (change == 0)
                transport.playing = !transport.playing;
            else if (change == 1)
                transport.quarters = static_cast<double>(random() % 1000) / 4.0 - 10.0;
            else if (change == 2)
                transport.tempo = 20.0 + static_cast<double>(random() % 2800) / 10.0;
            else if (change == 3)
            {
                // A metre of 1 to 15 over 1, 2, 4 or 8.
                transport.numerator = 1 + static_cast<int>(random() % 15);
                transport.denominator = 1 << (random() % 4);
            }
            for (int i = 0; i < kMaxInstances; ++i)
            {
                const Slot& s = slots_[i];
                if (!s.live)
                    continue;
                int frames = 0;
                switch (random() % 6)
                {
                case 0:
                    frames = static_cast<int>(random() % 2);
                    break; // 0 or 1
                case 1:
                    // With a maximum of 64 this gives the odd lengths from 1 to 63.
                    frames = 1 + 2 * static_cast<int>(random() % (s.maxBlock / 2));
                    break; // odd
                case 2:
                    frames = s.maxBlock;
                    break;
                case 3:
                    // Longer blocks go only to formats that say they accept them: with a maximum
                    // of 64, 65 to 164 frames. Other formats get a full block.
                    frames = pastMaximum ? s.maxBlock + 1 + static_cast<int>(random() % 100) : s.maxBlock;
                    break;
                default:
                    frames = static_cast<int>(random() % static_cast<unsigned>(s.maxBlock + 1));
                    break;
                }
                const std::vector<MidiEvent> midi = RandomMidi(random, frames);
                const bool finite = watch_.Run(kAudioSlot, "process",
                                               [&] { return format_.Process(i, frames, midi, transport, random); });
                if (!finite)
                    Fault("an output that is not a finite number (instance " + std::to_string(i) + ")");
                // A locale set with uselocale belongs to one thread, so the check on the main
                // thread could not see this one.
                if (uselocale(static_cast<locale_t>(0)) != LC_GLOBAL_LOCALE)
                    Fault("the audio thread was left in a locale of its own");
                // The instances share one transport, which moves on after each of them.
                transport.frame += frames;
                // Frames to seconds by this instance's rate, then to quarters: 480 frames at 48000
                // Hz and 120 beats a minute are 0.01 s, or 0.02 quarters.
                if (transport.playing)
                    transport.quarters += frames / s.rate * transport.tempo / 60.0;
            }
        }
        blocks_.fetch_add(1);
        // Sleeps 0.5 to 2 ms without the lock, which gives the main thread its chance to take it.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 1500));
    }
}

// Looks for damage a step left in the process. It runs on the main thread, the one the baseline
// was taken on, because the thread's own locale is part of the comparison.
void Run::Check()
{
    // Each error adds to the summary's count, even though only the first fault is kept.
    for (const std::string& error : x_.TakeErrors())
    {
        ++xErrors_;
        Fault("an X error reached the host's handler: " + error);
    }
    if (!XHost::HandlerIsHosts())
        Fault("the process's X error handler is no longer the host's");
    const std::vector<std::string> changes = ProcessState::Take().ChangesSince(baseline_);
    if (!changes.empty())
    {
        std::string text = "the process changed:";
        for (const std::string& change : changes)
            text += "\n    " + change;
        Fault(text);
    }
}

// Called when the last instance has gone, to see that no threads or descriptors of the plug-ins
// stay behind.
void Run::CheckAllGone()
{
    // Threads that end on their own get a moment to; none may stay.
    std::map<int, std::string> extra;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    do
    {
        extra.clear();
        // Neither the threads from before the first plug-in nor the current audio thread count as
        // left over.
        for (const auto& [id, name] : ThreadsOfProcess())
            if (hostThreads_.count(id) == 0 && id != audioThread_.load())
                extra[id] = name;
        if (extra.empty())
            break;
        // Waits through Idle rather than a plain sleep, so X events are still drained meanwhile.
        Idle(20);
    } while (std::chrono::steady_clock::now() < end);
    if (!extra.empty())
    {
        std::string names;
        for (const auto& [id, name] : extra)
            names += " " + std::to_string(id) + " '" + name + "'";
        Fault("threads still run after the last instance went:" + names);
    }
    // The first time no instance is left sets which descriptors the loaded libraries keep; later times add none.
    const std::map<int, std::string> now = ProcessState::Take().descriptors;
    if (!descriptorsWhenAllGone_.has_value())
    {
        descriptorsWhenAllGone_ = now;
        return;
    }
    // Descriptors are matched by number: one that was open in the baseline or at the first time is
    // accepted.
    for (const auto& [fd, what] : now)
        if (descriptorsWhenAllGone_->count(fd) == 0 && baseline_.descriptors.count(fd) == 0)
            Fault("descriptor " + std::to_string(fd) + " (" + what + ") stays open after the last instance went");
}

// Draws one number from 0 to 99 and takes the first branch that fits, so order and limits together
// set how often each step comes. A branch whose condition fails passes its share on: with the
// chosen editor hidden, a roll of 20 skips click, drag and wheel and ends at keys.
void Run::Step(Random& random)
{
    // The roll, the slot and the editor are drawn up front, whichever branch then uses them.
    const unsigned roll = static_cast<unsigned>(random() % 100);
    const int slot = RandomLive(random);
    const int editor = RandomEditor(random);
    int x = 0;
    int y = 0;
    // Named before the step acts, so a fault raised within it is reported under the right name.
    const auto name = [this](const char* what) {
        step_ = what;
        ++counts_[what];
    };
    // With no live instance every roll creates one, so the branches below can rely on a valid
    // slot.
    if (slot < 0 || roll < 5)
    {
        name("create");
        Create(random);
    }
    else if (roll < 8)
    {
        name("destroy");
        Destroy(slot);
    }
    else if (roll < 15 || (editor < 0 && roll < 45))
    {
        // The same rolls open or close, depending on the slot's state. With no editor open
        // anywhere they reach up to 44, which soon brings one back.
        if (slots_[slot].editor)
        {
            name("close editor");
            CloseEditor(slot);
        }
        else
        {
            name("open editor");
            OpenEditor(slot, random);
        }
    }
    else if (editor >= 0 && roll < 40 && EditorPoint(editor, random, x, y))
    {
        name("click");
        // One click in five uses X button 3, by custom the right one.
        x_.Click(x, y, random() % 5 == 0 ? 3 : 1);
        if (random() % 3 == 0)
            x_.Click(x, y); // a double click
    }
    else if (editor >= 0 && roll < 45 && EditorPoint(editor, random, x, y))
    {
        name("drag");
        // The end lies up to 100 pixels away in each direction, so a drag can leave the editor.
        x_.Drag(x, y, x + static_cast<int>(random() % 201) - 100, y + static_cast<int>(random() % 201) - 100,
                1 + static_cast<int>(random() % 12));
    }
    else if (editor >= 0 && roll < 49 && EditorPoint(editor, random, x, y))
    {
        name("wheel");
        x_.Wheel(x, y, random() % 2 == 0, 1 + static_cast<int>(random() % 6));
    }
    else if (roll < 57)
    {
        name("keys");
        const int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i)
            x_.Key(kKeys[random() % kKeys.size()], random() % 4 == 0);
    }
    else if (editor >= 0 && roll < 60)
    {
        // An edit of the name field left unfinished: the editor closes while it has the keys.
        name("close mid-edit");
        const Slot& s = slots_[editor];
        if (x_.Viewable(s.frame))
        {
            // The middle of the top bar, inside the area EditorPoint uses for the name field.
            x_.ScreenPoint(s.frame, s.width / 2, 20, x, y);
            x_.Click(x, y);
            // Gives the editor time to take the click and the focus before the key arrives.
            Idle(30);
            x_.Key(XK_q);
        }
        CloseEditor(editor);
    }
    else if (roll < 64)
    {
        name("host takes focus");
        x_.TakeFocus();
    }
    else if (!windows_.empty() && roll < 68)
    {
        name("hide or show a window");
        const Window window = windows_[random() % windows_.size()];
        x_.Show(window, !x_.Viewable(window));
    }
    else if (roll < 73)
    {
        name("save and restore");
        // Drawn separately, so it can be the slot the state came from or one holding another kind.
        const int to = RandomLive(random);
        // Taken only for formats that ask for it; with the others, audio goes on while the state
        // is saved and restored.
        std::unique_lock<std::mutex> quiet(audioLock_, std::defer_lock);
        if (format_.StateNeedsQuietAudio())
            quiet.lock();
        Main("save and restore", [&] { format_.SaveAndRestore(slot, to, random); });
    }
    else if (roll < 76)
    {
        name("program");
        std::unique_lock<std::mutex> quiet(audioLock_, std::defer_lock);
        if (format_.StateNeedsQuietAudio())
            quiet.lock();
        Main("program", [&] { format_.ChangeProgram(slot, random); });
    }
    else if (roll < 84)
    {
        name("host parameter");
        const int count = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i)
            Main("host parameter", [&] { format_.HostParameter(slot, random); });
    }
    else if (roll < 87)
    {
        name("sample rate");
        Slot& s = slots_[slot];
        const double rate = kRates[random() % kRates.size()];
        const int maxBlock = kMaxBlocks[random() % kMaxBlocks.size()];
        // A format that makes a new instance for the rate closes the editor first, as its host would.
        if (s.editor)
            CloseEditor(slot);
        // The audio thread reads the slot's rate and block length: both change with the instance, not before.
        const std::lock_guard<std::mutex> hold(audioLock_);
        s.rate = rate;
        s.maxBlock = maxBlock;
        std::string why;
        if (!Main("sample rate", [&] { return format_.ChangeRate(slot, s.rate, s.maxBlock, why); }))
        {
            // The old instance is already gone, so the slot must not look live to the audio thread
            // when the lock is released.
            s.live = false;
            Fault("no instance at the new rate: " + why);
        }
    }
    else if (editor >= 0 && roll < 90)
    {
        // A host that takes the editor's window down before it closes the editor (its own window closed first).
        name("window gone before close");
        Slot& s = slots_[editor];
        x_.Destroy(s.frame);
        s.frame = 0;
        // The slot still counts as having an editor, so Idle goes on calling an editor whose
        // window no longer exists.
        Idle(static_cast<int>(random() % 60));
        // Calls the format directly, since the frame has been destroyed and CloseEditor would
        // destroy it again.
        Main("close editor", [&] { format_.CloseEditor(editor); });
        s.editor = false;
    }
    else
    {
        name("idle");
        Idle(static_cast<int>(random() % 200));
    }
    // Every step ends with up to 39 ms of idling, so that its events can reach the editors before
    // Check looks.
    Idle(static_cast<int>(random() % 40));
}

// Starts an audio thread for the seed, takes steps until the count, the time or a fault ends them,
// then clears up and returns the fault with the line that replays it.
std::optional<std::string> Run::Seed(std::uint64_t seed, int steps, std::chrono::steady_clock::time_point end)
{
    Random random(seed);
    // From 1 to 8 instances at once, so some seeds stay small and others crowd the process.
    cap_ = 1 + static_cast<int>(random() % kMaxInstances);
    fault_.reset();
    // Set before the thread starts, as its loop would otherwise end at once.
    audioRuns_ = true;
    std::thread audio([this, seed] { AudioLoop(seed); });
    int step = 0;
    for (; step < steps && !fault_.has_value() && std::chrono::steady_clock::now() < end; ++step)
    {
        std::ostringstream context;
        // The replay asks for one step more than the index: a hang at index 41 prints --steps 42,
        // which runs up to and including that step.
        context << "seed " << seed << ", step " << step + 1 << " (" << step_
                << " before it)\nreplay: " << options_.program << " --seed " << seed << " --steps " << step + 1;
        if (options_.windowManager)
            context << " --window-manager";
        for (const std::string& plugin : options_.plugins)
            context << " --plugin '" << plugin << "'";
        watch_.SetContext(context.str());
        // Copied to a fixed buffer in advance, so the crash handler needs no allocation. Longer
        // text is cut at 2047 characters.
        std::snprintf(gCrashContext, sizeof gCrashContext, "%s", context.str().c_str());
        Step(random);
        if (options_.verbose)
            std::printf("seed %llu step %d: %s\n", static_cast<unsigned long long>(seed), step + 1, step_.c_str());
        ++stepsTaken_;
        Check();
        if (fault_.has_value())
        {
            *fault_ = "seed " + std::to_string(seed) + ", step " + std::to_string(step + 1) + " (" + step_ +
                      "): " + *fault_ + "\nreplay: " + context.str().substr(context.str().find("replay: ") + 8);
        }
    }
    // The end of the seed: every editor closed, every instance freed, and the process checked once more.
    if (!fault_.has_value())
    {
        step_ = "the end";
        // Destroying the last live slot calls CheckAllGone by itself.
        for (int i = 0; i < kMaxInstances; ++i)
            if (slots_[i].live)
                Destroy(i);
        // Covers a run in which no instance has been destroyed yet, so that the descriptors are
        // still recorded.
        if (LiveCount() == 0 && !descriptorsWhenAllGone_.has_value())
            CheckAllGone();
        Check();
        if (fault_.has_value())
            *fault_ = "seed " + std::to_string(seed) + ", after step " + std::to_string(step) + ": " + *fault_ +
                      "\nreplay: " + options_.program + " --seed " + std::to_string(seed) + " --steps " +
                      std::to_string(step);
    }
    // The thread uses this object's members, so it is stopped and joined before Seed returns,
    // after a fault as well.
    audioRuns_ = false;
    audio.join();
    for (Window window : windows_)
        x_.Destroy(window);
    windows_.clear();
    return fault_;
}

// Exits with 2, the code RunTorture returns when it cannot set up its display.
[[noreturn]] void Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s --plugin PATH [--plugin PATH...] [--seed N] [--seeds K] [--steps M] [--seconds T]\n"
                 "       [--bound-ms B] [--window-manager] [--verbose]\n",
                 program);
    std::exit(2);
}

} // namespace

TortureOptions ParseTortureOptions(int argc, char** argv)
{
    TortureOptions options;
    options.program = argv[0];
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Steps i onto the option's value, so the loop does not read it as an option; an option at
        // the end of the line without one leads to Usage.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(argv[0]);
            return argv[++i];
        };
        if (argument == "--plugin")
            options.plugins.push_back(value());
        else if (argument == "--seed")
            options.seed = std::stoull(value());
        else if (argument == "--seeds")
            options.seeds = std::stoi(value());
        else if (argument == "--steps")
            options.steps = std::stoi(value());
        else if (argument == "--seconds")
            options.seconds = std::stod(value());
        else if (argument == "--bound-ms")
            options.boundMilliseconds = std::stoi(value());
        else if (argument == "--window-manager")
            options.windowManager = true;
        else if (argument == "--verbose")
            options.verbose = true;
        else
            Usage(argv[0]);
    }
    if (options.plugins.empty())
        Usage(argv[0]);
    return options;
}

// Returns 0 for no fault, 1 for a fault and 2 when the display or window manager is not there; the
// watch ends the process with 3 on a hang. The setup order matters: whatever the host changes,
// opens or starts for itself must come before hostThreads and baseline, or it would be blamed on a
// plug-in.
int RunTorture(const TortureOptions& options, TortureFormat& format)
{
    // The host's own settings, each one a plug-in might change: a locale with a decimal comma, an umask of its
    // own, SIGPIPE at its default, a SIGILL handler.
    const kx4::testing::DecimalCommaLocale comma;
    // Uses the decimal comma locale if it can, then C.UTF-8, and plain C when neither can be set.
    if (std::setlocale(LC_ALL, comma.WhyNot().empty() ? kx4::testing::DecimalCommaLocale::kName : "C.UTF-8") == nullptr)
        std::setlocale(LC_ALL, "C");
    umask(027);
    signal(SIGPIPE, SIG_DFL);
    ReportCrashesWithTheStep();
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line out before a crash can lose it
    // A handler of the host's own that a probe's signal() would replace or change: one shot, so that a real
    // illegal instruction, run again, ends the process as it would have.
    struct sigaction illegal
    {};
    illegal.sa_sigaction = [](int, siginfo_t*, void*) {};
    illegal.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigaction(SIGILL, &illegal, nullptr);
    XHost x;
    if (!x.Valid())
    {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    std::optional<kx4::testing::WindowManager> windowManager;
    // The window manager is started only when asked for, because the left side is tested first.
    if (options.windowManager && !windowManager.emplace().isRunning())
    {
        std::fprintf(stderr, "no window manager (openbox) on the display\n");
        return 2;
    }
    // Its thread starts here, ahead of the thread list, so CheckAllGone takes it for one of the
    // host's.
    CallWatch watch(std::chrono::milliseconds(options.boundMilliseconds));
    const auto start = std::chrono::steady_clock::now();
    // A limit of zero or less means none, and only the number of seeds and steps ends the run.
    const auto end = options.seconds > 0.0
                         ? start + std::chrono::milliseconds(static_cast<std::int64_t>(options.seconds * 1000.0))
                         : std::chrono::steady_clock::time_point::max();

    // The host's threads before any plug-in is loaded (each seed's audio thread is the host's too, counted apart).
    const std::map<int, std::string> hostThreads = ThreadsOfProcess();
    const ProcessState baseline = ProcessState::Take();
    Run run(options, format, x, watch, baseline, hostThreads);
    int seedsRun = 0;
    std::optional<std::string> fault;
    for (int i = 0; i < options.seeds && !fault.has_value() && std::chrono::steady_clock::now() < end; ++i)
    {
        // Seeds are consecutive: --seed 7 --seeds 3 runs 7, 8 and 9, unless a fault or the time
        // limit comes first.
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(i);
        fault = run.Seed(seed, options.steps, end);
        ++seedsRun;
        if (options.verbose)
            std::printf("seed %llu done\n", static_cast<unsigned long long>(seed));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The summary is printed with or without a fault, so the longest calls can be read in both
    // cases.
    std::printf("%s: %d seed(s) from %llu, %d steps, up to %d instances at once, %.1f s%s, %d X errors reached the "
                "host\nsteps taken:\n%s"
                "longest call of each kind:\n%s",
                options.program.c_str(), seedsRun, static_cast<unsigned long long>(options.seed), run.StepsTaken(),
                run.MostInstances(), seconds,
                options.windowManager ? ", under a window manager" : ", on a bare display", run.XErrors(),
                run.Counts().c_str(), watch.Longest().c_str());
    if (fault.has_value())
    {
        std::printf("FAULT at %s\n", fault->c_str());
        return 1;
    }
    std::printf("no fault\n");
    return 0;
}

} // namespace torture
