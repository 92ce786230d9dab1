#include "modules/panels/on_screen_small_keyboard_gui.h"

#include <algorithm>

#include "core/module.h"
#include "core/module_registration.h"
#include "core/standalone_flag.h"
#include "duredod4/modules/on_screen_small_keyboard.h"
#include "gui/buttons/momentary_button.h"
#include "gui/indicators/led.h"
#include "gui/services/module_service_provider.h"
#include "gui/sketch/sketch_momentary_button.h"
#include "modules/panels/computer_keyboard.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <string>

namespace VoltariumGUI
{

namespace
{

constexpr const char* kNotesDefinition = "on-screen-small-keyboard-notes";
constexpr const char* kKeyIdPrefix = "inNoteSwitch";

/** The key number of an id "inNoteSwitch" n, n from 1, or 0 for another id. */
int KeyNumberOfId(const std::string& id)
{
    const std::string prefix(kKeyIdPrefix);
    if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0)
        return 0;
    int number = 0;
    for (std::size_t i = prefix.size(); i < id.size(); ++i)
    {
        if (id[i] < '0' || id[i] > '9' || number > 1000)
            return 0;
        number = number * 10 + (id[i] - '0');
    }
    return number;
}

} // namespace

OnScreenSmallKeyboardGUI::OnScreenSmallKeyboardGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 222, true)
{
    LoadGUIDefinition("on-screen-small-keyboard-octaves", false);
    LoadGUIDefinition(kNotesDefinition, true);

    if (juce::ImageComponent* notes = FindPanelImage(kNotesDefinition); notes == nullptr)
    {
        kx4::os::LogText("OnScreenSmallKeyboardGUI: could not load on-screen-small-keyboard-notes\n");
    }
    else
    {
        _notes = notes;
        // Only the keys take presses; the strip's bare edges leave them to the panel.
        notes->setInterceptsMouseClicks(false, true);
        addAndMakeVisible(notes);
        notes->toFront(false);
        LayoutNotes();
        // Listening is a framework call for the message thread; the panel may be built elsewhere.
        juce::Component::SafePointer<OnScreenSmallKeyboardGUI> self(this);
        if (provider != nullptr)
        {
            provider->PostTask(
                [self] {
                    if (self != nullptr && self->_notes != nullptr)
                        self->_notes->addComponentListener(self.getComponent());
                },
                true);
        }

        ButtonSet keys;
        for (juce::Component* child : notes->getChildren())
        {
            auto* key = dynamic_cast<SketchMomentaryButton*>(child);
            if (key != nullptr && key->GetId().find(kKeyIdPrefix) != std::string::npos)
            {
                keys.insert(key);
                const int number = KeyNumberOfId(key->GetId());
                if (number >= 1 && number <= static_cast<int>(_keys.size()))
                    _keys[static_cast<std::size_t>(number - 1)] = key;
            }
        }
        if (keys.empty())
            kx4::os::LogText("OnScreenSmallKeyboardGUI: could not find note buttons\n");
        for (MomentaryButton* key : keys)
            key->AssignButtonGroup(keys);
    }

    // A plug-in's keys are its host's.
    if (Voltarium::IsStandaloneFlagSet())
    {
        _computerKeyboard = std::make_unique<ComputerKeyboard>([this](int key, bool down) {
            if (MomentaryButton* button = GetKey(key))
                button->SetHeld(down);
        });
    }

    auto* keyboard = dynamic_cast<Voltarium::ModuleWrapper<nd4::OnScreenSmallKeyboard>*>(module);
    if (keyboard == nullptr)
    {
        kx4::os::LogText("OnScreenSmallKeyboardGUI: failed to cast module.\n");
        return;
    }
    // LED n stands for octave n - 4; the outer two also for the octaves beyond them.
    for (int n = 1; n <= 7; ++n)
    {
        PrepareOctaveClickHandler(keyboard->GetDSP(), dynamic_cast<Led*>(Get("outOctaveLed" + std::to_string(n))),
                                  n - 4);
    }
}

OnScreenSmallKeyboardGUI::~OnScreenSmallKeyboardGUI()
{
    // Before the keys go: it lets go of those it holds.
    _computerKeyboard.reset();
    if (_notes != nullptr)
        _notes->removeComponentListener(this);
}

void OnScreenSmallKeyboardGUI::PrepareOctaveClickHandler(nd4::OnScreenSmallKeyboard& keyboard, Led* led, int octave)
{
    if (led == nullptr)
    {
        kx4::os::LogText(
            "OnScreenSmallKeyboardGUI::PrepareOctaveClickHandler: could not find led for octave %d\n", octave);
        return;
    }
    // The octave is playing state, not patch state: it is neither saved nor undone.
    led->SetUndoRedoManager(nullptr);
    led->SetClickHandler([&keyboard, octave](const juce::MouseEvent&) { keyboard.SetOctave(octave); });
}

void OnScreenSmallKeyboardGUI::resized()
{
    ModuleGUI::resized();
    LayoutNotes();
}

void OnScreenSmallKeyboardGUI::componentParentHierarchyChanged(juce::Component& /*component*/)
{
    LayoutNotes();
}

void OnScreenSmallKeyboardGUI::parentHierarchyChanged()
{
    ModuleGUI::parentHierarchyChanged();
    ListenToComputerKeys();
}

void OnScreenSmallKeyboardGUI::visibilityChanged()
{
    ModuleGUI::visibilityChanged();
    ListenToComputerKeys();
}

MomentaryButton* OnScreenSmallKeyboardGUI::GetKey(int i) const noexcept
{
    return i >= 0 && i < static_cast<int>(_keys.size()) ? _keys[static_cast<std::size_t>(i)] : nullptr;
}

void OnScreenSmallKeyboardGUI::ListenToComputerKeys()
{
    if (_computerKeyboard == nullptr)
        return;
    // Only where the editor shows the panel: a panel elsewhere (a rack row, or none) plays no computer keys.
    bool inEditor = false;
    for (juce::Component* ancestor = getParentComponent(); ancestor != nullptr && !inEditor;
         ancestor = ancestor->getParentComponent())
        inEditor = static_cast<bool>(ancestor->getProperties()[kScriptedComponentProperty]);
    _computerKeyboard->ListenTo(inEditor && isVisible() ? getTopLevelComponent() : nullptr);
}

void OnScreenSmallKeyboardGUI::LayoutNotes()
{
    juce::Component* notes = _notes.getComponent();
    if (notes == nullptr)
        return;
    // s is the strip's x in the coordinates of the ancestor being looked at.
    int s = notes->getX();
    for (juce::Component* ancestor = notes->getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
    {
        if (static_cast<bool>(ancestor->getProperties()[kScriptedComponentProperty]))
        {
            // Centred over the editor as far as the panel allows: a strip moved outside its panel is clipped
            // away, and its keys could be neither seen nor played.
            const int centred = notes->getX() + (ancestor->getWidth() - notes->getWidth()) / 2 - s;
            const int room = notes->getParentComponent()->getWidth() - notes->getWidth();
            notes->setTopLeftPosition(juce::jlimit(std::min(0, room), std::max(0, room), centred), notes->getY());
            return;
        }
        s += ancestor->getX();
    }
    notes->centreWithSize(notes->getWidth(), notes->getHeight());
}

namespace
{

const Voltarium::ModuleRegistration onScreenSmallKeyboardGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<OnScreenSmallKeyboardGUI>("OnScreenSmallKeyboard");
});

} // namespace

} // namespace VoltariumGUI
