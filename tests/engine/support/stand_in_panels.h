#pragma once

// Plain panels for the module types a document places, for as long as those types have no panel class of their
// own: a document refuses modules whose panel cannot be built. Types that have a panel keep it.

#include "gui/panel/module_gui.h"

namespace EngineTest
{

/** Width of the stand-in panels of the one-unit row-0 types. */
constexpr int kSmallPanelWidth = 300;
/** Width of the stand-in panels of full-height types. */
constexpr int kPanelWidth = 250;

/** Registers a stand-in panel for each type the tests place that has none yet; once per process. */
void RegisterStandInPanels();

} // namespace EngineTest
