#pragma once

// The GUI object of our AAX stand-in: the host creates it beside the effect parameters, hands it its view
// container when the window opens and takes it away when the window closes.

#include "platform/aax/aax_effect_parameters.h"

class AAX_IEffectGUI
{
public:
    virtual ~AAX_IEffectGUI() = default;
    virtual AAX_Result Initialize(AAX_IEffectParameters* effect) = 0;
    /** A container when the host's window opens, null when it closes. */
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
};

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
    AAX_Result Initialize(AAX_IEffectParameters* effect) override
    {
        effect_ = effect;
        return AAX_SUCCESS;
    }

    AAX_Result SetViewContainer(AAX_IViewContainer* container) override
    {
        if (container == nullptr)
        {
            if (container_ != nullptr)
                DeleteViewContainer();
            container_ = nullptr;
            return AAX_SUCCESS;
        }
        container_ = container;
        CreateViewContents();
        CreateViewContainer();
        return AAX_SUCCESS;
    }

    AAX_Result GetViewSize(AAX_Point*) const override { return AAX_SUCCESS; }

protected:
    virtual void CreateViewContents() {}
    virtual void CreateViewContainer() {}
    virtual void DeleteViewContainer() {}

    AAX_IEffectParameters* GetEffectParameters() const { return effect_; }
    AAX_IViewContainer* GetViewContainer() const { return container_; }
    AAX_EViewContainer_Type GetViewContainerType() const
    {
        return container_ != nullptr ? container_->GetType() : AAX_eViewContainer_Type_NULL;
    }
    void* GetViewContainerPtr() const { return container_ != nullptr ? container_->GetPtr() : nullptr; }

private:
    AAX_IEffectParameters* effect_ = nullptr;
    AAX_IViewContainer* container_ = nullptr;
};
