// The control factory: the one place that turns a definition record's type name into a panel control with its
// fixed look.

#include "gui/definitions/gui_definition_loader.h"
#include "gui/sketch/sketch_control_placeholder.h"

#include <array>
#include <string_view>

namespace VoltariumGUI
{

namespace
{

struct ControlType
{
    std::string_view name;
    SketchControl* (*make)();
};

constexpr std::array kControlTypes{
    ControlType{"placeholder", []() -> SketchControl* { return new SketchControlPlaceholder(); }},
};

} // namespace

SketchControl* GUIDefinitionLoader::CreateControl(const std::string& type, Voltarium::UndoRedoManager* /*undoManager*/)
{
    for (const ControlType& entry : kControlTypes)
    {
        if (entry.name == type)
        {
            return entry.make();
        }
    }
    return nullptr;
}

} // namespace VoltariumGUI
