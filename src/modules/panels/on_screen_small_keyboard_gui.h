#pragma once

#include "gui/panel/module_gui.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nd4
{
class OnScreenSmallKeyboard;
}

namespace VoltariumGUI
{

class Led;

/** The on-screen keyboard's panel: octave buttons and LEDs on the panel, and the keys on a notes strip that the
    panel keeps horizontally centred in the editor's scripted component that shows it (in its own parent when
    there is none). A press dragged along the keys plays each key in turn; a click on an octave LED selects that
    octave without an undo step. The whole panel reacts to presses: there is no move strip. */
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
    void componentParentHierarchyChanged(juce::Component& component) override;

    /** The strip holding the 24 keys, or null when its definition did not load. */
    juce::Component* GetNotesStrip() const noexcept { return _notes; }

    /** Makes a click on the LED set the keyboard's octave; the click records no undo step. A null LED is
        reported and nothing else happens. */
    static void PrepareOctaveClickHandler(nd4::OnScreenSmallKeyboard& keyboard, Led* led, int octave);

private:
    void LayoutNotes();

    juce::Component::SafePointer<juce::Component> _notes;
};

} // namespace VoltariumGUI
