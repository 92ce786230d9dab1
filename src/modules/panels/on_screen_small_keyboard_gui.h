#pragma once

#include "gui/panel/module_gui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace nd4
{
class OnScreenSmallKeyboard;
}

namespace VoltariumGUI
{

class ComputerKeyboard;
class Led;
class MomentaryButton;

/** The on-screen keyboard's panel: octave buttons and LEDs on the panel, and the keys on a notes strip that the
    panel keeps horizontally centred in the editor's scripted component that shows it (in its own parent when
    there is none). A press dragged along the keys plays each key in turn; a click on an octave LED selects that
    octave without an undo step. The whole panel reacts to presses: there is no move strip.

    In the standalone program the computer keyboard plays the keys too (computer_keyboard.h), in the window that
    shows the panel inside a scripted component, and the keys it holds light; a plug-in leaves the keys to its
    host. */
class OnScreenSmallKeyboardGUI : public ModuleGUI, public juce::ComponentListener
{
public:
    /** Name of the component property that marks the scripts' own components. */
    static constexpr const char* kScriptedComponentProperty = "orx_is_lua_component";

    OnScreenSmallKeyboardGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
    ~OnScreenSmallKeyboardGUI() override;

    int GetHandleHeight() override { return 0; }
    /** The definitions' placeholders are for other hosts of the keys; they are ignored here. */
    void HandlePlaceholder(SketchControlPlaceholder*, int, int, int, int) override {}

    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void componentParentHierarchyChanged(juce::Component& component) override;

    /** The strip holding the 24 keys, or null when its definition did not load. */
    juce::Component* GetNotesStrip() const noexcept { return _notes; }
    /** Key i (0..23, "inNoteSwitch" i + 1), or null when the definition lacks it. */
    MomentaryButton* GetKey(int i) const noexcept;
    /** What plays the keys from the computer keyboard; null outside the standalone program. */
    ComputerKeyboard* GetComputerKeyboard() const noexcept { return _computerKeyboard.get(); }

    /** Makes a click on the LED set the keyboard's octave; the click records no undo step. A null LED is
        reported and nothing else happens. */
    static void PrepareOctaveClickHandler(nd4::OnScreenSmallKeyboard& keyboard, Led* led, int octave);

private:
    void LayoutNotes();
    /** Points the computer keyboard at the window showing the panel inside a scripted component, or at none. */
    void ListenToComputerKeys();

    juce::Component::SafePointer<juce::Component> _notes;
    std::array<MomentaryButton*, 24> _keys{};
    std::unique_ptr<ComputerKeyboard> _computerKeyboard;
};

} // namespace VoltariumGUI
