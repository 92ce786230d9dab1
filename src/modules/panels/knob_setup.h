#pragma once

// The panel's side of a knob declaration: sets up the knob's bubble, taper and steps on the panel's control.
//
//   SetupKnob(*this, LadderFilterControls::kCutoff);
//   SetupKnob(*this, LadderFilterControls::kDrive, {&_driveFormatter});

#include "gui/definitions/gui_definition_loader.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>

namespace VoltariumGUI
{

namespace KnobSetupDetail
{

/** The formatter of one bubble line: the shared instance of its type, or the panel's next own one (none left:
    the line stays empty). */
template <class Line>
ValueFormatter* LineFormatter(ValueFormatter* const*& own, ValueFormatter* const* ownEnd)
{
    if constexpr (std::is_same_v<Line, VoltariumModules::PanelFormatter>)
        return own != ownEnd ? *own++ : nullptr;
    else
        return &sharedFormatter<Line>;
}

/** The bubble of the control `name`, or of the control `name` followed by index + 1. */
template <class... BubbleLines>
void SetupBubbleLines(GUIDefinitionLoader& loader, const std::string& name, std::optional<unsigned> index,
                      std::initializer_list<ValueFormatter*> own)
{
    if constexpr (sizeof...(BubbleLines) > 0)
    {
        ValueFormatter* const* next = own.begin();
        // A braced list runs its elements in order, so the panel's own formatters are taken in line order.
        ValueFormatter* lines[3] = {LineFormatter<BubbleLines>(next, own.end())...};
        if (index)
            loader.SetupBubbleIndexed(name, *index, lines[0], lines[1], lines[2]);
        else
            loader.SetupBubble(name, lines[0], lines[1], lines[2]);
    }
}

/** Taper and steps of the control under `name`. */
void SetupKnobSteps(GUIDefinitionLoader& loader, const std::string& name, const VoltariumModules::KnobFields& knob);

} // namespace KnobSetupDetail

/** Sets up the knob on the panel's control `controlName`; `own` holds the panel's own formatters for the bubble
    lines declared as PanelFormatter, in line order. */
template <class... BubbleLines>
void SetupKnob(GUIDefinitionLoader& loader, const VoltariumModules::KnobControl<BubbleLines...>& knob,
               const std::string& controlName, std::initializer_list<ValueFormatter*> own = {})
{
    KnobSetupDetail::SetupKnobSteps(loader, controlName, knob);
    KnobSetupDetail::SetupBubbleLines<BubbleLines...>(loader, controlName, std::nullopt, own);
}

/** The same on the control the knob's key names. */
template <class... BubbleLines>
void SetupKnob(GUIDefinitionLoader& loader, const VoltariumModules::KnobControl<BubbleLines...>& knob,
               std::initializer_list<ValueFormatter*> own = {})
{
    SetupKnob(loader, knob, std::string(knob.key), own);
}

/** The same on element `index` of an array knob, found as GUIDefinitionLoader::Get(key, index) finds it. */
template <class... BubbleLines>
void SetupKnob(GUIDefinitionLoader& loader, const VoltariumModules::KnobControl<BubbleLines...>& knob,
               unsigned index, std::initializer_list<ValueFormatter*> own = {})
{
    KnobSetupDetail::SetupKnobSteps(loader, knob.key + std::to_string(index + 1), knob);
    KnobSetupDetail::SetupBubbleLines<BubbleLines...>(loader, knob.key, index, own);
}

} // namespace VoltariumGUI
