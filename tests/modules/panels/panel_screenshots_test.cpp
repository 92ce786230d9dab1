// Every registered panel class drawn over a real module that has run a few blocks, as a rack shows it after its
// first control tick: screenshots/panel-classes/<type>-{1x,2x}.png, for a person to judge. The readouts the panel
// classes format are checked here too, since the plain definitions cannot show them.

#include "panel_fixture.h"

#include "gui/services/control_timer.h"
#include "gui/sketch/sketch_control.h"
#include "support/screenshot.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

std::set<std::string> PanelledTypes()
{
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    std::vector<std::string> collections = factory.GetCollections();
    collections.push_back("_INTERNAL_");
    std::set<std::string> types;
    for (const std::string& collection : collections)
        for (const std::string& type : factory.GetTypeNamesForCollection(collection))
            if (factory.HasModuleGUI(type))
                types.insert(type);
    return types;
}

/** The text of the first label found under the component with that definition id, or "?" without one. */
std::string ReadoutOf(VoltariumGUI::ModuleGUI& panel, const std::string& id)
{
    for (juce::Component* control : panel.GetControlList())
    {
        auto* sketch = dynamic_cast<VoltariumGUI::SketchControl*>(control);
        auto* label = dynamic_cast<juce::Label*>(control);
        if (sketch != nullptr && label != nullptr && sketch->GetId() == id)
            return label->getText().toStdString();
    }
    return "?";
}

/** The 1x pictures side by side in rows no wider than a rack row, full-height panels first, as an overview. */
juce::Image ContactSheet(const std::vector<juce::Image>& shots)
{
    constexpr int kRowWidth = 1600;
    constexpr int kGap = 4;
    std::vector<juce::Image> ordered = shots;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const juce::Image& a, const juce::Image& b) { return a.getHeight() > b.getHeight(); });
    std::vector<juce::Point<int>> places;
    int x = 0, y = 0, rowHeight = 0;
    for (const juce::Image& shot : ordered)
    {
        if (x > 0 && (x + shot.getWidth() > kRowWidth || shot.getHeight() != rowHeight))
        {
            x = 0;
            y += rowHeight + kGap;
        }
        if (x == 0)
            rowHeight = shot.getHeight();
        places.emplace_back(x, y);
        x += shot.getWidth() + kGap;
    }
    juce::Image sheet(juce::Image::ARGB, kRowWidth, y + rowHeight, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::black);
    for (std::size_t i = 0; i < ordered.size(); ++i)
        g.drawImageAt(ordered[i], places[i].x, places[i].y);
    return sheet;
}

using PanelScreenshots = PanelTest::PanelFixture;

TEST_F(PanelScreenshots, EveryPanelClassDrawsOverARunningModuleAtOneAndTwoTimes)
{
    // Readouts that only a panel class formats, as they read at the modules' defaults.
    const struct
    {
        const char* type;
        const char* id;
        const char* text;
    } readouts[] = {
        {"MasterClock", "bpm-display", "120"},
        {"Clock", "bpm-display", "120"},
    };
    std::map<std::string, std::map<std::string, std::string>> shown;
    std::vector<juce::Image> sheet;

    for (const std::string& type : PanelledTypes())
    {
        SCOPED_TRACE(type);
        std::unique_ptr<VoltariumGUI::ModuleGUI> panel = MakePanel(type);
        ASSERT_NE(panel, nullptr);
        for (int block = 0; block < 8; ++block)
            state.RenderBlock();
        panel->UpdateDisplay();
        for (juce::Component* control : panel->GetControlList())
            if (auto* ticking = dynamic_cast<VoltariumGUI::ControlTimer*>(control))
                ticking->ControlTimerTick();

        for (const auto& readout : readouts)
            if (type == readout.type)
                shown[type][readout.id] = ReadoutOf(*panel, readout.id);
        for (float scale : {1.0f, 2.0f})
        {
            const juce::String name = juce::String("panel-classes/") + type + "-" + juce::String(int(scale)) + "x.png";
            const juce::Image shot = kx4::testing::ShootComponent(*panel, name, scale);
            EXPECT_EQ(shot.getWidth(), int(float(panel->getWidth()) * scale));
            EXPECT_EQ(shot.getPixelAt(shot.getWidth() - 2, shot.getHeight() - 2).getAlpha(), 255) << name;
            if (scale == 1.0f)
                sheet.push_back(shot);
        }
        // The panel goes before the next type's blocks run.
    }
    kx4::testing::SaveScreenshot(ContactSheet(sheet), "panel-classes/all-1x.png");
    for (const auto& readout : readouts)
        EXPECT_EQ(shown[readout.type][readout.id], readout.text) << readout.type << " " << readout.id;
}

} // namespace
