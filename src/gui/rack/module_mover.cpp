#include "gui/rack/module_mover.h"

namespace VoltariumGUI
{

namespace
{

// Places the picture so that the pointer sits a tenth of its height below its top edge, in the middle.
void FollowPointer(juce::Component& picture, juce::Point<int> screenPosition)
{
    picture.setCentrePosition(screenPosition.x, static_cast<int>(static_cast<float>(screenPosition.y) +
                                                                 0.4f * static_cast<float>(picture.getHeight())));
}

} // namespace

ModuleMover::ModuleMover(RackSystem* rackSystem) : _rackSystem(rackSystem) {}

ModuleMover::~ModuleMover()
{
    // The rack system is being destroyed: its panels may be gone already, and so may whatever the callback
    // holds. Only the mover's own things are cleaned up.
    _onEnd = nullptr;
    _removeIfNotDropped = false;
    DeletePictureAndZones();
}

void ModuleMover::EndMove(bool dropped)
{
    DeletePictureAndZones();
    _moving = false;
    if (!dropped && _removeIfNotDropped)
        RemovePanelsNotDropped();
    _removeIfNotDropped = false;
    _panelsToRemove.clear();
    _panelGuards.clear();
    _movedPanels.clear();
    if (_onEnd)
    {
        // Cleared before the call: the callback may start the next move.
        EndCallback onEnd = std::move(_onEnd);
        _onEnd = nullptr;
        onEnd(dropped);
    }
}

void ModuleMover::mouseDrag(const juce::MouseEvent& e)
{
    if (_picture != nullptr)
        FollowPointer(*_picture, e.getScreenPosition());
}

void ModuleMover::AddMoveComponent(std::unique_ptr<juce::Component> component)
{
    if (auto* rack = GetRackComponent())
        rack->addAndMakeVisible(component.get());
    _moveComponents.insert(component.release());
}

void ModuleMover::ShowPicture(const juce::Image& picture)
{
    _picture = std::make_unique<juce::ImageComponent>();
    _picture->setImage(picture);
    _picture->setSize(picture.getWidth() / 2, picture.getHeight() / 2);
    _picture->setOpaque(false);
    _picture->setAlwaysOnTop(true);
    // Centred on the pointer until the first drag event places it below it.
    _picture->setCentrePosition(juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
    _picture->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                           juce::ComponentPeer::windowIgnoresKeyPresses);
    _picture->setVisible(true);
    juce::Desktop::getInstance().addGlobalMouseListener(this);
}

void ModuleMover::DeletePictureAndZones()
{
    if (_picture != nullptr)
    {
        _picture.reset();
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    }
    for (juce::Component* component : _moveComponents)
        delete component;
    _moveComponents.clear();
}

} // namespace VoltariumGUI
