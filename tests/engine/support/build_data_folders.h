#pragma once

// Points the definition, image and font caches at the data folders the build assembles, so that documents get
// the product's real panels.

#include "gui/definitions/gui_definition_folders.h"
#include "resources/data_files/font_factory.h"
#include "resources/data_files/image_factory.h"

#include <juce_core/juce_core.h>

#ifndef VOLTARIUM_DATA_DIR
#error "the target must define VOLTARIUM_DATA_DIR, the build tree's data folder"
#endif

namespace EngineTest
{

inline void UseBuildDataFolders()
{
    const juce::File data(VOLTARIUM_DATA_DIR);
    VoltariumGUI::GUIDefinitionFolders::SetDefaultFolder(data.getChildFile("Modules").getFullPathName().toStdString());
    ImageFactory::SetBitmapPath(data.getChildFile("Bitmaps").getFullPathName());
    FontFactory::SetFontPath(data.getChildFile("Fonts").getFullPathName());
}

} // namespace EngineTest
