/*
 * Embeds the engine's editor in the host's view container by turning AAX view calls into VST2
 * dispatcher calls. Creating the container registers this GUI with the wrapper and then opens the
 * editor; deleting it runs the same steps in reverse. The wrapper is looked up afresh at every
 * call, so no pointer to it is kept here.
 */
#include "shells/aax/vst_aax_wrapper_gui.h"

#include "shells/aax/vst_aax_wrapper.h"

namespace kx4::aax_shell
{

VSTAAXWrapperGUI::~VSTAAXWrapperGUI()
{
    // A wrapper must not keep a GUI that is gone.
    if (VSTAAXWrapper* owner = wrapper(); owner != nullptr && owner->Gui() == this)
        owner->SetGui(nullptr);
}

VSTAAXWrapper* VSTAAXWrapperGUI::wrapper() const
{
    // Null when the parameters object is absent or of another type, so callers check the result.
    return dynamic_cast<VSTAAXWrapper*>(GetEffectParameters());
}

void VSTAAXWrapperGUI::CreateViewContainer()
{
    VSTAAXWrapper* owner = wrapper();
    if (owner == nullptr)
        return;
    // Registered before effEditOpen, so that Gui() already answers while the engine opens its
    // editor.
    owner->SetGui(this);
    AEffect* engine = owner->Engine();
    const AAX_EViewContainer_Type type = GetViewContainerType();
    if (engine != nullptr && (type == AAX_eViewContainer_Type_NSView || type == AAX_eViewContainer_Type_HWND) &&
        GetViewContainerPtr() != nullptr)
        engine->dispatcher(engine, effEditOpen, 0, 0, GetViewContainerPtr(), 0.0f);
}

void VSTAAXWrapperGUI::DeleteViewContainer()
{
    VSTAAXWrapper* owner = wrapper();
    if (owner == nullptr)
        return;
    if (AEffect* engine = owner->Engine())
        engine->dispatcher(engine, effEditClose, 0, 0, nullptr, 0.0f);
    owner->SetGui(nullptr);
}

AAX_Result VSTAAXWrapperGUI::GetViewSize(AAX_Point* size) const
{
    VSTAAXWrapper* owner = wrapper();
    AEffect* engine = owner != nullptr ? owner->Engine() : nullptr;
    if (engine == nullptr || size == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    ERect* rect = nullptr;
    // The engine points rect at a rectangle of its own, which is not freed here.
    engine->dispatcher(engine, effEditGetRect, 0, 0, &rect, 0.0f);
    if (rect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    size->vert = static_cast<float>(rect->bottom - rect->top);
    size->horz = static_cast<float>(rect->right - rect->left);
    return AAX_SUCCESS;
}

void VSTAAXWrapperGUI::ResizeView(float height, float width)
{
    if (AAX_IViewContainer* container = GetViewContainer())
        container->SetViewSize(AAX_Point{height, width});
}

} // namespace kx4::aax_shell
