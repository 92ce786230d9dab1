#pragma once

// The AAX GUI object of the shell: embeds the engine's own editor in the host's view container and reports its size.
// The host deletes a GUI before the effect it was initialised with.

#include "platform/aax/aax_effect_gui.h"

namespace kx4::aax_shell
{

class VSTAAXWrapper;

class VSTAAXWrapperGUI final : public AAX_CEffectGUI
{
public:
    ~VSTAAXWrapperGUI() override;

    AAX_Result GetViewSize(AAX_Point* size) const override;

    /** The engine asked for a new editor size: the view container follows. */
    void ResizeView(float height, float width);

protected:
    void CreateViewContents() override {}
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    VSTAAXWrapper* wrapper() const;
};

} // namespace kx4::aax_shell
