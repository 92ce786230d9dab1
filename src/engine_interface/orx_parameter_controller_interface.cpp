/*
 * Keeps the controller's and the listener's pointers to each other in step, so that whichever is
 * destroyed first leaves no dangling pointer behind.
 */
#include "engine_interface/orx_parameter_controller_interface.h"

OrxParameterControllerInterface::~OrxParameterControllerInterface()
{
    SetListener(nullptr);
}

void OrxParameterControllerInterface::BeginParameterChange(std::uint64_t) {}

void OrxParameterControllerInterface::EndParameterChange(std::uint64_t) {}

void OrxParameterControllerInterface::SyncParameters() {}

void OrxParameterControllerInterface::SetListener(OrxParameterListener* listener) noexcept
{
    if (listener_ == listener)
    {
        return;
    }
    if (listener_ != nullptr && listener_->controller_ == this)
    {
        listener_->controller_ = nullptr;
    }
    listener_ = listener;
    if (listener != nullptr)
    {
        if (OrxParameterControllerInterface* previous = listener->controller_; previous != nullptr)
        {
            // Must run before the new link is set, because this nested call also clears the
            // listener's controller_. It passes null, so it goes no deeper.
            previous->SetListener(nullptr);
        }
        listener->controller_ = this;
    }
}

OrxParameterListener::~OrxParameterListener()
{
    if (controller_ != nullptr && controller_->listener_ == this)
    {
        controller_->listener_ = nullptr;
    }
    controller_ = nullptr;
}
