#pragma once

#include "gui/definitions/gui_definition_loader.h"
#include "gui/sketch/sketch_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VoltariumGUI
{

/** A loader that keeps the rectangles it is asked to place, in order. */
class RecordingLoader : public GUIDefinitionLoader
{
public:
    struct Placed
    {
        SketchControl* control;
        int x, y, w, h;
    };

    explicit RecordingLoader(Voltarium::UndoRedoManager* undoManager = nullptr) : GUIDefinitionLoader(undoManager) {}

    void AddLoadedChild(SketchControl* control, int x, int y, int w, int h) override
    {
        placed.push_back({control, x, y, w, h});
    }

    std::vector<Placed> placed;
};

/** Runs `action` and answers what it wrote to the error stream. */
template <class Action>
std::string CapturedErrors(Action&& action)
{
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace VoltariumGUI
