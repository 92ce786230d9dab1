// Loading a panel's GUI definition: its image, its controls and their binding to the module.

#include "gui/panel/module_gui.h"

#include "gui/definitions/gui_definition_folders.h"
#include "gui/sketch/sketch_control.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "platform/os/os_log.h"
#include "resources/data_files/image_factory.h"
#include "resources/look/draw_scaled_image.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace VoltariumGUI
{

void ModuleGUI::LoadGUIDefinition(const std::string& name, bool smallMode)
{
    // A panel image may also sit beside its definition file.
    const juce::Image image =
        ImageFactory::GetImage(ImageFactory::GetBitmapPath(), juce::String(name), -1,
                               juce::StringArray{juce::String(GUIDefinitionFolders::GetDefaultFolder())});

    std::unique_ptr<juce::ImageComponent> childParent;
    if (smallMode)
    {
        childParent = std::make_unique<juce::ImageComponent>(juce::String());
        if (image.isValid())
        {
            const float scaling = GetImageScaling(image);
            childParent->setSize(static_cast<int>(static_cast<float>(image.getWidth()) * scaling),
                                 static_cast<int>(static_cast<float>(image.getHeight()) * scaling));
            childParent->setImage(image, juce::RectanglePlacement::stretchToFit);
        }
        _currentChildParent = childParent.get();
    }
    else if (image.isValid())
    {
        const float scaling = GetImageScaling(image);
        setSize(static_cast<int>(static_cast<float>(image.getWidth()) * scaling),
                static_cast<int>(static_cast<float>(image.getHeight()) * scaling));
        _panelImage = image;
    }

    if (!Load(name))
    {
        kx4::os::LogText("ModuleGUI::LoadGUIDefinition: error in GUI definition for %s\n", name.c_str());
    }
    else if (childParent != nullptr)
    {
        // The first image component stored under a name stays; a later one goes with the unique pointer.
        if (_smallModeImages.try_emplace(name, childParent.get()).second)
        {
            childParent.release();
        }
    }
    _currentChildParent = nullptr;
}

void ModuleGUI::AddLoadedChild(SketchControl* control, int x, int y, int w, int h)
{
    if (auto* component = dynamic_cast<juce::Component*>(control))
    {
        component->setBounds(x, y, w, h);
        Add(component, true, false);
        try
        {
            control->SetupControl(_module);
        }
        catch (const std::exception& error)
        {
            // A control that cannot bind (a jack outside a rack has no cable handler) stays unbound; the rest
            // of the definition still loads.
            ORX_LOG("could not bind '%s': %s", control->GetId().c_str(), error.what());
        }
    }
    else if (auto* placeholder = dynamic_cast<SketchControlPlaceholder*>(control))
    {
        HandlePlaceholder(placeholder, x, y, w, h);
    }
    else
    {
        kx4::os::LogText("ModuleGUI::AddLoadedChild: child object can't be converted to a juce::Component\n");
    }
}

void ModuleGUI::HandlePlaceholder(SketchControlPlaceholder* placeholder, int /*x*/, int /*y*/, int /*w*/, int /*h*/)
{
    kx4::os::LogText("ModuleGUI::HandlePlaceholder: unhandled placeholder '%s'.\n",
                           placeholder != nullptr ? placeholder->GetId().c_str() : "");
}

juce::ImageComponent* ModuleGUI::FindPanelImage(const std::string& definitionName) const
{
    const auto found = _smallModeImages.find(definitionName);
    return found != _smallModeImages.end() ? found->second : nullptr;
}

} // namespace VoltariumGUI
