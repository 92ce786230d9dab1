#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orx
{
class DialogLook;
class TerminationSignals;
}

/** The standalone program: one window holding the engine host. Several copies may run at once; each has its own
    engine and devices, and the one that ends last leaves its device choice in the settings file. */
class AudioAppExampleApplication : public juce::JUCEApplication
{
public:
    class MainWindow;

    AudioAppExampleApplication();
    ~AudioAppExampleApplication() override;

    /** The product's name, whatever the executable is called; also the window's title. */
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    /** Takes the termination signals over (termination_signals.h) and the system's DPI scale (see
        system_scale.h), then builds the window, which starts the engine and the audio device. The command line is
        not used. */
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    /** Tells the user why the program could not start, in a box of the product's own message boxes, and on the
        error stream in one line (`line`, else the reason); the box's button quits. */
    void reportStartFailure(const juce::String& reason, const juce::String& line = {});
    /** SIGTERM, SIGINT or SIGHUP: the program ends as its quit does (sound stopped, settings kept), but asks
        nothing and keeps the patch's unsaved changes for the next start. Exits with 128 and the signal's number,
        as a shell reports a program the signal ended. */
    void endOnSignal(int signal);
    /** Ends the message loop at once, through the main window's content when there is one. */
    void quitNow();

    std::unique_ptr<orx::DialogLook> dialogLook; ///< outlives the box, which deletes itself
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<orx::TerminationSignals> terminationSignals;
};
