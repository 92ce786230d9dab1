/*
 * Gives tests panels that load as real ones do: two panel classes are registered for module types,
 * and UsePanelFixtures sets the definition folder and draws a picture for each definition into a
 * temporary bitmap folder. The pictures are laid out from the same definition files the panels
 * load, so art and controls line up. UsePanelFixtures has to run before a panel is created,
 * because panels find their files through process-wide folders. HostLog turns automation callbacks
 * into short strings that a test can compare in order.
 */
#include "panel_fixture.h"

#include "core/llon/llon.h"
#include "core/module_registration.h"
#include "gui/definitions/gui_definition_folders.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "resources/data_files/image_factory.h"
#include "support/temp_data_folder.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace panel_testing
{

namespace
{

// Constructed during static initialisation, so no test has to register the panels itself. The
// strings are the type names passed to CreateModuleGUI.
const Voltarium::ModuleRegistration panels([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<TestVoltagePanel>("Voltage4");
    factory.RegisterModuleGUI<TestPannerPanel>("Panner");
});

orx::Llon ReadDefinition(const std::string& name)
{
    // A file that cannot be opened is not reported here; Deserialize then receives an empty text.
    std::ifstream in(std::string(VOLTARIUM_PANEL_FIXTURES) + "/" + name + ".orx-gui");
    std::stringstream text;
    text << in.rdbuf();
    return orx::Llon::Deserialize(text.str(), true);
}

std::string Text(orx::Llon& record, const char* key)
{
    const orx::Llon& value = record.Index(key);
    return value.kind == orx::Llon::kString ? value.string : std::string();
}

float Number(orx::Llon& record, const char* key)
{
    // A value that is not a number reads as 0, just as Text gives an empty string, so the drawing
    // code needs no checks of its own.
    const orx::Llon& value = record.Index(key);
    return value.kind == orx::Llon::kNumber ? static_cast<float>(value.number) : 0.0f;
}

/** Panel art at twice the panel's size: a brushed grey face, the title in the top strip, a knob body, socket or
    window behind each control of the definition, and each control's port under it. */
void DrawPanelArt(const juce::File& folder, const std::string& name, const juce::String& title, int width)
{
    juce::Image image(juce::Image::ARGB, width, kImageHeight, true);
    {
        juce::Graphics g(image);
        // From here on coordinates are panel points: a 240 by 690 image becomes a 120 by 345 face,
        // and the definition's positions can be used as they stand.
        g.addTransform(juce::AffineTransform::scale(2.0f));
        const auto face = juce::Rectangle<float>(0.0f, 0.0f, width / 2.0f, kImageHeight / 2.0f);
        g.setGradientFill(
            juce::ColourGradient(juce::Colour(0xff4a4d52), 0, 0, juce::Colour(0xff2c2e31), 0, face.getHeight(), false));
        g.fillRect(face);
        // Dark enough for the paint test's title bar check: the largest channel is 0x20, a
        // brightness of 32 / 255 = 0.13 against a limit of 0.2. The face's top colour, at 0x52 or
        // 0.32, would fail it.
        g.setColour(juce::Colour(0xff1d1e20));
        g.fillRect(face.withHeight(27.0f));
        g.setColour(juce::Colour(0xffe8e2d0));
        g.setFont(juce::Font(13.0f, juce::Font::bold));
        g.drawText(title, face.withHeight(27.0f), juce::Justification::centred);
        g.setColour(juce::Colour(0xff8a8c90));
        g.drawRect(face, 1.0f);

        orx::Llon definition = ReadDefinition(name);
        g.setFont(juce::Font(9.0f));
        for (std::size_t i = 0; i < definition.Size(); ++i)
        {
            orx::Llon& record = definition.Index(i);
            const juce::Rectangle<float> box(Number(record, "x"), Number(record, "y"), Number(record, "w"),
                                             Number(record, "h"));
            const std::string type = Text(record, "type");
            if (type.find("knob") != std::string::npos)
            {
                g.setColour(juce::Colour(0xff121314));
                g.fillEllipse(box.expanded(3.0f));
                g.setColour(juce::Colour(0xff3b3e43));
                g.fillEllipse(box);
            }
            else if (type.starts_with("jack"))
            {
                g.setColour(juce::Colour(0xffb8bcc2));
                g.fillEllipse(box);
                g.setColour(juce::Colour(0xff0b0b0c));
                g.fillEllipse(box.reduced(4.0f));
            }
            else
            {
                g.setColour(juce::Colour(0xff101820));
                g.fillRoundedRectangle(box, 3.0f);
            }
            g.setColour(juce::Colour(0xffe8e2d0));
            // The label starts 3 points under the control and reaches 12 points past it on both
            // sides, so longer ids fit. A box at (20, 40) of 30 by 30 gives a label at (8, 73) of
            // 54 by 11.
            g.drawText(Text(record, "id"), box.withY(box.getBottom() + 3.0f).withHeight(11.0f).expanded(12.0f, 0.0f),
                       juce::Justification::centredTop);
        }
    }
    const juce::File file = folder.getChildFile(juce::String(name) + "@2x.png");
    // FileOutputStream appends to a file that already exists, so this relies on the folder holding
    // no picture of that name yet.
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

} // namespace

// The static's initialiser runs on the first call and later calls do nothing. The static also
// keeps the folder object alive until the process exits, so panels made by later tests can still
// load their pictures.
void UsePanelFixtures()
{
    // The folders and the image cache are process-wide: the art is drawn once, before the first image is asked for.
    static const std::unique_ptr<kx4::testing::TempDataFolder> bitmaps = [] {
        auto folder = std::make_unique<kx4::testing::TempDataFolder>();
        DrawPanelArt(folder->Root(), "test-voltage", "VOLTAGE", kVoltageImageWidth);
        DrawPanelArt(folder->Root(), "test-panner", "PANNER", kPannerImageWidth);
        VoltariumGUI::GUIDefinitionFolders::SetDefaultFolder(VOLTARIUM_PANEL_FIXTURES);
        ImageFactory::SetBitmapPath(folder->Root().getFullPathName());
        return folder;
    }();
}

TestVoltagePanel::TestVoltagePanel(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, false)
{
    LoadGUIDefinition("test-voltage", false);
    SetHelpPage("voltage-source");
}

TestPannerPanel::TestPannerPanel(VoltariumGUI::ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 0, false)
{
    // Loading happens in this constructor because a virtual call made from the base constructor
    // would not reach the HandlePlaceholder override below.
    LoadGUIDefinition("test-panner", false);
}

void TestPannerPanel::HandlePlaceholder(VoltariumGUI::SketchControlPlaceholder* placeholder, int x, int y, int w, int h)
{
    if (placeholder->GetId() != "scope")
    {
        ModuleGUI::HandlePlaceholder(placeholder, x, y, w, h);
        return;
    }
    auto* label = new juce::Label("scope", "L  <>  R");
    label->setJustificationType(juce::Justification::centred);
    label->setColour(juce::Label::textColourId, juce::Colour(0xff7fe0a0));
    label->setBounds(x, y, w, h);
    Add(label, true, true);
    scope = label;
}

void HostLog::BeginParameterChange(std::uint64_t index)
{
    events.push_back("begin " + std::to_string(index));
}

void HostLog::EndParameterChange(std::uint64_t index)
{
    events.push_back("end " + std::to_string(index));
}

void HostLog::ParameterChanged(std::uint64_t index, double value)
{
    // Repeated changes of one parameter in a row collapse into one entry: changes of 0, 0, 1, 0
    // are logged as "change 0", "change 1", "change 0". The value is still updated on each call,
    // whichever parameter it belongs to.
    if (events.empty() || events.back() != "change " + std::to_string(index))
    {
        events.push_back("change " + std::to_string(index));
    }
    lastValue = value;
}

} // namespace panel_testing
