#include "standalone/application.h"

#include "lua_host/gui/dialogs/dialog_look.h"
#include "platform/os/os_log.h"
#include "standalone/desktop_input.h"
#include "standalone/main_window.h"
#include "standalone/product_name.h"
#include "standalone/start_failure.h"
#include "standalone/system_scale.h"
#include "standalone/termination_signals.h"

#include <exception>

AudioAppExampleApplication::AudioAppExampleApplication() = default;

AudioAppExampleApplication::~AudioAppExampleApplication() = default;

const juce::String AudioAppExampleApplication::getApplicationName()
{
    return orx::kStandaloneProductName;
}

const juce::String AudioAppExampleApplication::getApplicationVersion()
{
    return "1.0";
}

bool AudioAppExampleApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void AudioAppExampleApplication::initialise(const juce::String&)
{
    try
    {
        terminationSignals = std::make_unique<orx::TerminationSignals>([this](int signal) { endOnSignal(signal); });
    }
    catch (const std::exception& error)
    {
        kx4::os::LogText("%s: %s; a signal ends the program at once.\n", getApplicationName().toRawUTF8(), error.what());
    }
    orx::TakeTheDesktopsTyping();
    // A Windows program that knows the system's DPI is scaled by it; on Linux JUCE does not read it alone.
    orx::honourSystemDpiScale();
    // Without its scripts the program cannot start: it says why before it opens a device or the engine, whose own
    // lines would bury the reason.
    if (const auto missing = orx::describeMissingScripts(orx::findScriptPlaces()))
    {
        reportStartFailure(missing->message, missing->line);
        return;
    }
    try
    {
        // The delivered program shows no status bar below the engine's editor.
        mainWindow = std::make_unique<MainWindow>(getApplicationName(), [] {
            return std::make_unique<MainContentComponent>(MainContentComponent::StatusBar::hidden);
        });
    }
    catch (const std::exception& error)
    {
        reportStartFailure(error.what());
    }
}

void AudioAppExampleApplication::reportStartFailure(const juce::String& reason, const juce::String& line)
{
    kx4::os::LogText("%s: %s\n", getApplicationName().toRawUTF8(), (line.isEmpty() ? reason : line).toRawUTF8());
    setApplicationReturnValue(1);
    // The box is the program's only window: framed, as the main window is, so that a window manager can move it.
    dialogLook = std::make_unique<orx::DialogLook>(orx::DialogLook::Frame::native);
    auto* box = new juce::AlertWindow(getApplicationName(), reason, juce::MessageBoxIconType::NoIcon);
    box->setLookAndFeel(dialogLook.get());
    box->addButton("Quit", 0, juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey));
    box->enterModalState(true, juce::ModalCallbackFunction::create([](int) { quit(); }), true);
}

void AudioAppExampleApplication::shutdown()
{
    if (mainWindow != nullptr)
        mainWindow->removeFromDesktop();
    mainWindow = nullptr;
    terminationSignals = nullptr;
}

void AudioAppExampleApplication::anotherInstanceStarted(const juce::String&) {}

void AudioAppExampleApplication::endOnSignal(int signal)
{
    // Nobody may be there to answer a question: the work is kept instead, and a box still open ends with the loop.
    if (mainWindow != nullptr)
        mainWindow->getContent().keepUnsavedWork();
    setApplicationReturnValue(128 + signal);
    quitNow();
}

void AudioAppExampleApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr && !mainWindow->getContent().mayQuit())
        return;
    quitNow();
}

void AudioAppExampleApplication::quitNow()
{
    // The content's quit also wakes the message loop, which a question asked just before can leave asleep.
    if (mainWindow != nullptr)
        mainWindow->getContent().quitProgram();
    else
        quit();
}
