#pragma once

#include "lua_host/gui/standalone_interface.h"
#include "platform/vst2/vst2_types.h"
#include "standalone/answering_jack_type.h"
#include "standalone/audio_master_listener.h"
#include "standalone/audio_midi_setup.h"
#include "standalone/button_style.h"
#include "standalone/message_loop_wake.h"
#include "standalone/midi_event_block.h"
#include "standalone/midi_ring.h"
#include "standalone/recovery_library.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <cstdint>

/** Holds the program's device manager, made before the audio component that uses it. */
struct ProgramDeviceManagerHolder
{
    orx::ProgramDeviceManager programDeviceManager;
};

/** The standalone program's main window content and the whole host side of the program.

    It creates the engine compiled into the program through its VST2 entry and plays a minimal VST2 host for it:
    the engine's editor sits inside the main window and sizes it, the audio device drives one engine block per
    device block, and the MIDI inputs feed the engine through a lock-free ring read once per block. It owns the
    device and settings keeper, publishes the set-up dialog to the scripted editor, and takes everything down in a
    fixed order when destroyed: settings written, MIDI off, device closed, editor closed, engine closed.

    Message thread: construction, startEngine, timer, painting, the dialog, destruction and the engine's window
    requests. Audio thread: getNextAudioBlock. MIDI input thread: handleIncomingMidiMessage. A device that stops by
    itself (its JACK server quit) is told on a thread of its driver's; the timer hands that to the set-up. */
class MainContentComponent : private ProgramDeviceManagerHolder,
                             public juce::MidiInputCallback,
                             public juce::AudioAppComponent,
                             public juce::Button::Listener,
                             public juce::Timer,
                             public orx::vst::AudioMasterListener,
                             public orx::StandaloneInterface::Standalone
{
public:
    /** Whether a status bar (the "Setup" button and the CPU meter) sits below the engine's editor. The delivered
        program shows none. */
    enum class StatusBar
    {
        hidden,
        shown
    };

    /** Reads the settings file and switches the MIDI inputs; creates no engine yet. */
    explicit MainContentComponent(StatusBar statusBar);
    ~MainContentComponent() override;

    /** Creates and opens the engine, takes its editor's size, opens the editor inside this component's window,
        opens the default audio device and starts the timer. Call it once the component is in its window. Throws
        std::runtime_error when the engine cannot be built, with the reason to show (see start_failure.h). */
    void startEngine();

    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;

    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& bufferToFill) override;
    void releaseResources() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Opens the "Setup" dialog (asynchronous and modal), its device lists scanned afresh, and returns at once;
        brings an open one to the front instead. Closing it saves a changed choice. */
    void showAudioMidiSetup();
    /** The scripted editor's way to the dialog. */
    void OpenAudioAndMidiSetup() override;
    /** Told of each Lua state the scripted editor sets up: gives it the copies of unsaved changes
        (recovery_library.h), which only the program keeps. */
    void LuaStateCreated(lua_State* L) override;

    /** Whether the program may quit now: the editor's scripts may ask the user first (unsaved changes). A request
        that comes while that question is open is refused, so the question is asked once. */
    bool mayQuit();
    /** The scripted editor's Quit (its menu item, Ctrl+Q): from the message loop, mayQuit, then quitProgram. */
    void RequestQuit() override;
    /** Ends the program at once, also from inside a question's loop; a test's content may stand in for it. */
    virtual void quitProgram();
    /** The window's title names the patch before the program ("*Zed — Voltarium KX-4"), so that two copies tell
        apart in a task bar or a window list. */
    void ShowPatchInTitle(const std::string& patch) override;

    /** The program ends without asking (a signal asked it to): the editor's scripts keep the patch's unsaved
        changes where the next start offers them. */
    void keepUnsavedWork();

    VstIntPtr audioMasterRequest(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) override;

    /** Asked instead of resizing to the engine's asked size (its window request), when set: the window decides how
        much of the asked size the screen allows. Width and height of the editor, without the status bar. */
    std::function<void(int width, int height)> onEditorSizeRequest;

    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;

    // ---- What the window and the tests look at ---------------------------------------------------------------------

    orx::AudioMidiSetup& getAudioMidiSetup() noexcept { return audioMidiSetup; }
    /** The engine; null before startEngine. */
    AEffect* getEffect() const noexcept { return effect; }
    /** Height of the status bar below the editor: 25 when it is shown, else 0. */
    int getStatusBarHeight() const noexcept { return statusBarHeight; }
    /** MIDI messages lost because more arrived between two blocks than the ring holds. */
    std::uint32_t getDroppedMidiMessageCount() const noexcept { return midiRing.droppedCount(); }

private:
    /** Audio thread: one engine block on the given output channels (missing ones are scratch). */
    void renderBlock(float* left, float* right, int frames) noexcept;

    AEffect* effect = nullptr;
    juce::Component::SafePointer<juce::DialogWindow> setupDialog;
    orx::MidiEventBlock eventBlock;
    orx::MidiRing midiRing;
    ButtonStyle buttonStyle;
    juce::TextButton setupButton;
    juce::Label cpuLabel;
    bool cpuMeterRed = false;
    orx::AudioMidiSetup audioMidiSetup;
    /** The copies of unsaved changes in the user's state folder; outlives the engine and its scripts. */
    orx::RecoveryServices recovery;
    /** Wakes the message loop once the program is to end (message_loop_wake.h). */
    orx::MessageLoopWake loopWake;
    bool firstTimerTick = true;
    bool askingToQuit = false;
    bool showStatusBar = false;
    int statusBarHeight = 0;

    /** Set between the device's start and stop: MIDI is queued only while the device plays. */
    std::atomic<bool> devicePlaying{false};
    /** Devices started so far; the number of the one that stopped by itself, until the timer takes it (0: none). */
    std::atomic<int> deviceStarts{0};
    std::atomic<int> stoppedByItself{0};
    /** Stand-ins for output channels the device does not have, sized when the device starts. */
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainContentComponent)
};
