// The build's font folder holds every font file the panels, the value bubble and the editor scripts ask for.

#include <gtest/gtest.h>

#include "engine/support/build_data_folders.h"
#include "gui/bubble/value_bubble.h"
#include "gui/indicators/text_style.h"

#include <juce_core/juce_core.h>

namespace
{

TEST(DataFonts, EveryFontFileAskedForIsInTheBuildsFontFolder)
{
    const juce::File fonts = juce::File(VOLTARIUM_DATA_DIR).getChildFile("Fonts");
    const std::string names[] = {VoltariumGUI::ValueBubble::kFontFile, VoltariumGUI::TextStyle{}.fontName, "Roboto-Droid-Medium.ttf",
                                 "Roboto-Droid-Regular.ttf"};
    for (const std::string& name : names)
    {
        EXPECT_TRUE(fonts.getChildFile(name).existsAsFile()) << name;
    }
    EngineTest::UseBuildDataFolders();
    EXPECT_NE(FontFactory::GetFont(VoltariumGUI::ValueBubble::kFontFile, VoltariumGUI::ValueBubble::kFontHeight, 0), nullptr);
}

} // namespace
