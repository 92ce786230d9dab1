// voltarium_panel_art: draws the product's images into the build tree's data folders.
//
//   voltarium_panel_art <definition folder> <font folder> <panel image folder> <bitmap folder> <stamp file>
//   voltarium_panel_art --ports <module type>...   lists the port names a definition may link, with their
//                                                  display names, for whoever writes a definition
//
// Control and cable images go into the bitmap folder; one panel image per definition of the panel list goes into
// the panel image folder, beside the definitions. Fails (exit 1) when a definition is missing or unreadable or its
// module type is not registered, so a broken panel stops the build instead of shipping without art.

#include "art_fonts.h"
#include "control_images.h"
#include "panel_background.h"
#include "panel_list.h"

#include "core/llon/llon.h"
#include "core/module.h"
#include "core/module_factory.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <exception>

namespace
{

bool WritePanel(const VoltariumArt::PanelEntry& panel, const juce::File& definitions, const juce::File& out,
                const VoltariumArt::ArtFonts& fonts, Voltarium::SynthState& state)
{
    const juce::File file = definitions.getChildFile(juce::String(panel.definition) + ".orx-gui");
    if (!file.existsAsFile())
    {
        std::fprintf(stderr, "panel art: no definition %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    orx::Llon definition;
    try
    {
        definition = orx::Llon::Deserialize(file.loadFileAsString().toStdString());
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "panel art: %s: %s\n", file.getFullPathName().toRawUTF8(), error.what());
        return false;
    }
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    Voltarium::Module* module = factory.CreateModule(panel.moduleType, state);
    if (module == nullptr)
        return false;
    const std::string title = panel.title.empty()  ? factory.GetNiceNameForTypeName(panel.moduleType)
                              : panel.title == "-" ? std::string()
                                                   : panel.title;
    const bool written =
        VoltariumArt::WriteImage(out, panel.definition, panel.width, panel.height, [&](juce::Graphics& g) {
            VoltariumArt::PaintPanelBackground(g, panel, title, definition, *module, fonts);
        });
    module->Release();
    return written;
}

void ListPorts(Voltarium::Module& module)
{
    const auto list = [&module](const char* kind, const auto& nameMap) {
        std::vector<std::string> names;
        for (const auto& entry : nameMap)
            names.push_back(entry.first);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            std::printf("  %-10s %-28s %s\n", kind, name.c_str(),
                        VoltariumArt::GetPortDisplayName(module, name).c_str());
    };
    list("cv-in", module.GetCVInputs().Names());
    list("audio-in", module.GetAudioInputs().Names());
    list("midi-in", module.GetMidiInputs().Names());
    list("cv-out", module.GetCVOutputs().Names());
    list("audio-out", module.GetAudioOutputs().Names());
    list("midi-out", module.GetMidiOutputs().Names());
    list("led", module.GetLeds().Names());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--ports")
    {
        Voltarium::SynthState state(48000.0f);
        for (int i = 2; i < argc; ++i)
        {
            Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(argv[i], state);
            if (module == nullptr)
                return 1;
            std::printf("%s\n", argv[i]);
            ListPorts(*module);
            module->Release();
        }
        return 0;
    }
    if (argc != 6)
    {
        std::fprintf(stderr,
                     "usage: %s <definition folder> <font folder> <panel image folder> <bitmap folder> "
                     "<stamp file>\n",
                     argv[0]);
        return 2;
    }
    const juce::File definitions(juce::String::fromUTF8(argv[1]));
    const juce::File panelImages(juce::String::fromUTF8(argv[3]));
    const juce::File bitmaps(juce::String::fromUTF8(argv[4]));
    panelImages.createDirectory();
    bitmaps.createDirectory();
    const VoltariumArt::ArtFonts fonts(juce::File(juce::String::fromUTF8(argv[2])));

    bool ok = true;
    for (const VoltariumArt::ControlImage& image : VoltariumArt::GetControlImages())
    {
        ok = VoltariumArt::WriteImage(bitmaps, image.name, image.width, image.height,
                                      [&](juce::Graphics& g) { image.paint(g, fonts); }) &&
             ok;
    }

    Voltarium::SynthState state(48000.0f);
    for (const VoltariumArt::PanelEntry& panel : VoltariumArt::GetPanelList())
        ok = WritePanel(panel, definitions, panelImages, fonts, state) && ok;

    if (!ok)
        return 1;
    juce::File(juce::String::fromUTF8(argv[5])).replaceWithText("panel art written\n");
    return 0;
}
