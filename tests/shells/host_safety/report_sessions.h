#pragma once

// Each of the five plug-ins hosted as a plain host does it, through its own format's calls (no framework between),
// by a host that counts every parameter report the plug-in sends it: a value change (VST2 audioMasterAutomate,
// VST3 performEdit), the start and end of a gesture (audioMasterBeginEdit and audioMasterEndEdit, beginEdit and
// endEdit), and a request to read every value again (audioMasterUpdateDisplay, restartComponent with
// kParamValuesChanged). Reports are counted from every thread the plug-in sends them on.

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace host_safety_test
{

/** The reports a host heard: value changes, gesture starts and ends, and requests to read the values again. */
struct Reports
{
    int changes = 0;
    int begins = 0;
    int ends = 0;
    int rereads = 0;

    bool operator==(const Reports&) const = default;
    bool AnyChange() const { return changes != 0 || begins != 0 || ends != 0; }
    /** "changes/begins/ends/rereads". */
    std::string Text() const;
};

/** For the test's messages. */
void PrintTo(const Reports& reports, std::ostream* out);

class ReportCount
{
public:
    void Change() { changes_.fetch_add(1); }
    void Begin() { begins_.fetch_add(1); }
    void End() { ends_.fetch_add(1); }
    void Reread() { rereads_.fetch_add(1); }
    /** What was heard since the last call. */
    Reports Take();

private:
    std::atomic<int> changes_{0};
    std::atomic<int> begins_{0};
    std::atomic<int> ends_{0};
    std::atomic<int> rereads_{0};
};

/** One instance in a host session, its calls made on the calling thread, which is the host's user-interface
    thread. The editor goes into a parent window of the host's on the default X display. */
class Session
{
public:
    virtual ~Session() = default;

    /** Loads the library, makes the instance and opens it; false (the test fails) when the plug-in gives none.
        `afterStep` hears the end of each step on the way: "dlopen", "entry" (the instance made) and "open". */
    virtual bool Create(const std::function<void(const char* step)>& afterStep = {}) = 0;
    /** Asks the loaded library for an instance it must refuse (a VST2 entry without a host callback, a VST 3
        class that does not exist); whether it refused. */
    virtual bool RefusedInstance() = 0;
    /** After Close: lets the library go as a host unloads it (dlclose; ModuleExit first for VST 3). */
    virtual void Unload() = 0;
    /** 48 kHz, blocks of 512, switched on. */
    virtual void Resume() = 0;
    /** One block of silence, with a note at its start when asked. */
    virtual void ProcessBlock(bool note) = 0;
    /** Eight blocks, a note in the first. */
    void Process();
    virtual std::string SaveState() = 0;
    /** Whether the plug-in took the state. */
    virtual bool RestoreState(const std::string& state) = 0;
    /** Gives each parameter a host can automate a value of the host's, as its generic controls do. */
    virtual void SetEachParameter() = 0;
    /** Opens the editor in the host's window, sized as the plug-in reports; false without one. */
    virtual bool OpenEditor() = 0;
    virtual void CloseEditor() = 0;
    /** Switches off and deletes the instance. */
    virtual void Close() = 0;
    /** The host's idle time: the editor's idle, and delivery of what the plug-in queued for this thread. */
    virtual void Idle() = 0;
    /** The editor's size as the plug-in reports it to the host (effEditGetRect, IPlugView::getSize). */
    virtual bool ReportedSize(int& width, int& height) = 0;
    /** The host's window for the editor (X window id), 0 while closed. */
    virtual unsigned long EditorWindow() const = 0;

    /** Runs the host's idle, and blocks once resumed, for about `milliseconds`. */
    void Settle(int milliseconds = 250);

    ReportCount reports;

protected:
    bool resumed_ = false;
};

struct PlugIn;

/** A session of the plug-in's own format; scripts come from the source tree. */
std::unique_ptr<Session> MakeSession(const PlugIn& plugIn);

} // namespace host_safety_test
