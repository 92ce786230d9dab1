/*
 * Paints the rack system into an image and checks single pixels against the panel faces, the rails
 * and the background. The suite first writes four faces at twice their size, each with an empty
 * definition, into a temporary folder and points the image and definition lookups there; only then
 * can panels load them by name. The expected positions follow from the layout: a margin of 2 above
 * each panel makes the short row 140 high and the others 347, so the rows start at 0, 140, 487 and
 * 834.
 */
#include "gui/definitions/gui_definition_folders.h"
#include "gui/rack/rack_fixture.h"
#include "resources/data_files/image_factory.h"
#include "support/screenshot.h"
#include "support/temp_data_folder.h"

#include <cstdlib>

namespace VoltariumGUI::testing
{
namespace
{

constexpr juce::uint32 kBackground = 0xff111111;
constexpr juce::uint32 kRail = 0xff1e1e1d;
constexpr juce::uint32 kBlankPanel = 0xff707070;

/** Equal up to the rounding of the half-scale resampling. */
::testing::AssertionResult Near(juce::Colour actual, juce::Colour expected)
{
    const auto apart = [](juce::uint8 a, juce::uint8 b) { return std::abs(static_cast<int>(a) - static_cast<int>(b)); };
    // Two steps per channel are allowed, alpha included: a red of 59 matches 61 but not 62.
    if (apart(actual.getRed(), expected.getRed()) <= 2 && apart(actual.getGreen(), expected.getGreen()) <= 2 &&
        apart(actual.getBlue(), expected.getBlue()) <= 2 && apart(actual.getAlpha(), expected.getAlpha()) <= 2)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " vs " << expected.toDisplayString(true);
}

/** A panel face at twice its drawn size: a body, a title strip, knobs and jacks. */
juce::Image MakeFace(int width, int height, juce::Colour body, const juce::String& title, int knobs)
{
    juce::Image image(juce::Image::ARGB, width * 2, height * 2, true);
    juce::Graphics g(image);
    g.fillAll(body);
    g.setColour(body.darker(0.5f));
    g.fillRect(0, 0, width * 2, 54);
    g.setColour(juce::Colours::white.withAlpha(0.85f));
    g.setFont(juce::Font(28.0f, juce::Font::bold));
    g.drawText(title, 0, 0, width * 2, 54, juce::Justification::centred);

    // Knobs stand 110 image pixels apart. A face 180 wide has 360 image pixels and gets 3 columns,
    // so knob 3 starts the second line at y 260. At least one column is kept, since k is divided
    // by this number.
    const int columns = std::max(1, (width * 2) / 110);
    for (int k = 0; k < knobs; ++k)
    {
        const float cx = 60.0f + 110.0f * static_cast<float>(k % columns);
        const float cy = 130.0f + 130.0f * static_cast<float>(k / columns);
        // Stops before the knobs reach the strip at the bottom where the jacks are drawn.
        if (cy + 50.0f > static_cast<float>(height * 2 - 120))
        {
            break;
        }
        g.setColour(juce::Colour(0xff2a2c2f));
        g.fillEllipse(cx - 40.0f, cy - 40.0f, 80.0f, 80.0f);
        g.setColour(juce::Colours::white);
        g.drawLine(cx, cy - 8.0f, cx, cy - 36.0f, 5.0f);
    }
    // A width of 180 gives jacks at 40, 110, 180, 250 and 320; the next at 390 would pass the edge
    // at 360.
    for (float x = 40.0f; x + 30.0f < static_cast<float>(width * 2); x += 70.0f)
    {
        const float y = static_cast<float>(height * 2) - 70.0f;
        g.setColour(juce::Colour(0xffc8ccd0));
        g.fillEllipse(x - 22.0f, y - 22.0f, 44.0f, 44.0f);
        g.setColour(juce::Colour(0xff101010));
        g.fillEllipse(x - 10.0f, y - 10.0f, 20.0f, 20.0f);
    }
    return image;
}

/** A panel whose definition brings only a face. */
class FacePanel : public ModuleGUI
{
public:
    FacePanel(ModuleServiceProvider* provider, const std::string& name) : ModuleGUI(provider, nullptr, 100, false)
    {
        // The width of 100 given to the base does not last: the loaded face decides the size, and
        // an image of 360 by 690 gives a panel of 180 by 345.
        LoadGUIDefinition(name, false);
    }
};

class RackPaint : public RackFixture
{
protected:
    static void SetUpTestSuite()
    {
        data = new kx4::testing::TempDataFolder();
        const juce::File folder = data->Folder("faces");
        struct Face
        {
            const char* name;
            int width;
            int height;
            juce::uint32 colour;
            const char* title;
            int knobs;
        };
        for (const Face& face : {Face{"rack-paint-osc", 180, 345, 0xff3b5b7a, "OSC", 6},
                                 Face{"rack-paint-filter", 130, 345, 0xff7a4a3b, "FILTER", 4},
                                 Face{"rack-paint-env", 90, 345, 0xff4f6b3f, "ENV", 2},
                                 Face{"rack-paint-macros", 240, 138, 0xff55555f, "MACROS", 0}})
        {
            juce::FileOutputStream out(folder.getChildFile(juce::String(face.name) + "@2x.png"));
            juce::PNGImageFormat().writeImageToStream(
                MakeFace(face.width, face.height, juce::Colour(face.colour), face.title, face.knobs), out);
            data->WriteText(juce::String("faces/") + face.name + ".orx-gui", "{}");
        }
        ImageFactory::SetBitmapPath(data->Path("faces"));
        GUIDefinitionFolders::SetDefaultFolder(data->Path("faces").toStdString());
    }
    static void TearDownTestSuite()
    {
        delete data;
        data = nullptr;
    }

    ModuleGUI* PlaceFace(int row, const std::string& name)
    {
        ModuleGUI* panel = new FacePanel(rack.get(), name);
        EXPECT_TRUE(panel->GetPanelImage().isValid()) << name;
        EXPECT_TRUE(rack->AddToRack(panel, row, SIZE_MAX, false));
        return panel;
    }

    /** The whole rack system with its children, as the screen shows it. */
    juce::Image Render()
    {
        juce::Image shot(juce::Image::ARGB, rack->getWidth(), rack->getHeight(), true);
        juce::Graphics g(shot);
        // Draws the child components too, which paint() alone would not do.
        rack->paintEntireComponent(g, false);
        return shot;
    }

    static void Save(const juce::Image& shot, const char* name)
    {
        kx4::testing::SaveScreenshot(shot, name);
    }

    static kx4::testing::TempDataFolder* data;
};

kx4::testing::TempDataFolder* RackPaint::data = nullptr;

TEST_F(RackPaint, PanelsAreDrawnPixelForPixelOverTheRails)
{
    rack = std::make_unique<RackSystem>(&state, 3, 800, &undo);
    const ModuleGUI* macros = PlaceFace(0, "rack-paint-macros");
    const ModuleGUI* osc = PlaceFace(1, "rack-paint-osc");
    PlaceFace(1, "rack-paint-filter");
    PlaceFace(1, "rack-paint-env");
    PlaceFace(1, "rack-paint-osc");
    PlaceFace(2, "rack-paint-filter");
    TestPanel* blank = MakePanel(100);
    ASSERT_TRUE(rack->AddToRack(blank, 2, SIZE_MAX, false));

    const juce::Image shot = Render();
    Save(shot, "rack_half_scale.png");

    // Bounds are relative to the row, so both panels report 2, 2 although their rows differ.
    EXPECT_EQ(osc->getBounds(), juce::Rectangle<int>(2, 2, 180, 345));
    EXPECT_EQ(macros->getBounds(), juce::Rectangle<int>(2, 2, 240, 138));
    // Each panel pixel is one image pixel out of two in each direction: the face's title strip and body.
    const juce::Image& face = osc->GetPanelImage();
    // Pixel (5, 182) lies 3 right and 40 down in the panel, whose corner is at (2, 142); doubled,
    // that is (6, 80) in the face, below the title strip of 54.
    EXPECT_TRUE(Near(shot.getPixelAt(2 + 3, 140 + 2 + 40), face.getPixelAt(6, 80)));
    EXPECT_TRUE(Near(shot.getPixelAt(2 + 3, 140 + 2 + 5), face.getPixelAt(6, 10)));
    // A panel without a face fills itself grey.
    EXPECT_EQ(shot.getPixelAt(blank->getX() + 50, 487 + 150), juce::Colour(kBlankPanel));

    // Right of the last panel of row 2: rails 4 pixels in from the row's edges, holes on the edges, background.
    const int x = 701;
    // Column 701 has no hole: it leaves a remainder of 1 when divided by 4, and holes cover the
    // remainders 2 and 3. Only the rails show in it.
    EXPECT_EQ(shot.getPixelAt(x, 487 + 4), juce::Colour(kRail));
    // Offset 342 is four lines above 346, the row's last line.
    EXPECT_EQ(shot.getPixelAt(x, 487 + 347 - 5), juce::Colour(kRail));
    EXPECT_EQ(shot.getPixelAt(x, 487 + 150), juce::Colour(kBackground));
    // Holes are 2 pixels wide every 4 pixels, from x = 2.
    EXPECT_EQ(shot.getPixelAt(702, 487), juce::Colour(kRail));
    EXPECT_EQ(shot.getPixelAt(703, 487 + 346), juce::Colour(kRail));
    EXPECT_EQ(shot.getPixelAt(700, 487), juce::Colour(kBackground));
    EXPECT_EQ(shot.getPixelAt(0, 0), juce::Colour(kBackground));
    EXPECT_EQ(shot.getPixelAt(2, 0), juce::Colour(kRail));
}

TEST_F(RackPaint, AClipOnOneRowLeavesTheOthersUntouched)
{
    PlaceFace(1, "rack-paint-osc");
    PlaceFace(3, "rack-paint-env");
    juce::Image shot(juce::Image::ARGB, rack->getWidth(), rack->getHeight(), true);
    shot.clear(shot.getBounds(), juce::Colours::magenta);
    {
        juce::Graphics g(shot);
        g.reduceClipRegion(rack->GetRack(3)->getBounds());
        // paint() draws no child components, so the face expected in row 3 has to come from the
        // rack system itself.
        rack->paint(g);
    }
    // This point lies on the face in row 1, so painting outside the clip would cover the magenta.
    EXPECT_EQ(shot.getPixelAt(10, 200), juce::Colours::magenta);
    // Row 3 starts at 834 and its panel at 836, so (10, 874) is panel point (8, 38) and face point
    // (16, 76).
    EXPECT_TRUE(Near(shot.getPixelAt(10, 834 + 40), rack->GetModulesInRack(3)[0]->GetPanelImage().getPixelAt(16, 76)));
}

} // namespace
} // namespace VoltariumGUI::testing
