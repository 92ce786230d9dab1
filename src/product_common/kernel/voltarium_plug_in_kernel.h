#pragma once

#include "product_common/kernel/plug_in_kernel.h"

/** The product's kernel. Its first instance in the process registers the former module type names as aliases of
    the current ones (never again, also not after that kernel is gone); once the scripts run it takes the data
    folders from them and defines the Lua tables the rack editor needs. */
class VoltariumPlugInKernel final : public orx::PlugInKernel
{
public:
    VoltariumPlugInKernel();

protected:
    /** Takes the font, bitmap and panel-definition folders from callbacks.getDataPath and binds the look table and
        the undo manager's class. A Lua error of getDataPath("Modules") leaves as LuaIntf::LuaException. */
    void PostCreateSynthController() override;
};

/** A new product kernel with one reference; its constructor may throw. */
orx::PlugInKernel* CreatePlugInKernel();
