#include "product_common/kernel/plug_in_gui_kernel.h"

#include <stdexcept>

#include <lua.hpp>

#include "core/base_services.h"
#include "core/standalone_flag.h"
#include "lua_host/gui/editor/orx_gui_imp.h"
#include "product_common/kernel/data_paths_from_lua.h"
#include "product_common/kernel/plug_in_kernel.h"

namespace orx
{
namespace
{

/** Bit 0: the editor's window takes key presses. The standalone program's editor does: its window is the
    program's own, and its keys play and run the desktop keys. A plug-in's editor leaves the keys to its host and
    takes the keyboard only while a text field is typed into. */
unsigned EditorKeyFlag()
{
    return Voltarium::IsStandaloneFlagSet() ? 1u : 0u;
}

} // namespace

PlugInGUIKernel::PlugInGUIKernel(PlugInKernel* kernel) : kernel_(kernel)
{
    if (kernel_ == nullptr)
        throw std::runtime_error("Error: PlugInGUIKernel created with null kernel.");
}

PlugInGUIKernel::~PlugInGUIKernel()
{
    ReleaseOrxGUIImp(editorHost_);
}

OrxGUIImp* PlugInGUIKernel::OpenEditor(void* parentWindow, const HostText&, int width, int height, float scale)
{
    if (editorHost_ != nullptr)
    {
        if (parentWindow == parentWindow_)
            return editorHost_;
        if (parentWindow_ != nullptr)
            OrxGUIImp::Detach(editorHost_);
        parentWindow_ = parentWindow;
        OrxGUIImp::Attach(editorHost_, parentWindow);
        AfterEditorOpened();
        return editorHost_;
    }

    parentWindow_ = parentWindow;
    ScopedMutexLock lock(kernel_->GetLuaLock()); // null-safe: a kernel without a lock has none to take
    SetDataPathsFromLua(kernel_->GetLuaState());
    editorHost_ = CreateOrxGUIImp(kernel_->GetSupportScriptPath(), kernel_->GetHostText(), kernel_->GetLuaState(),
                                  kernel_->GetLuaLock(), width, height, scale, EditorKeyFlag(), parentWindow);
    AfterEditorCreated();
    AfterEditorOpened();
    return editorHost_;
}

void PlugInGUIKernel::CloseEditor()
{
    if (editorHost_ == nullptr || parentWindow_ == nullptr)
        return;
    BeforeEditorClosed();
    OrxGUIImp::Detach(editorHost_);
    parentWindow_ = nullptr;
    // What the scripts dropped while the editor was open is given back now: a closed editor allocates too little
    // for the incremental collector to get through it, and each open would otherwise leave its garbage behind.
    if (lua_State* L = kernel_->GetLuaState())
    {
        ScopedMutexLock lock(kernel_->GetLuaLock());
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
}

} // namespace orx

orx::PlugInGUIKernel* CreatePlugInGUIKernel(orx::PlugInKernel* kernel)
{
    return new orx::PlugInGUIKernel(kernel);
}

void DeletePlugInGUIKernel(orx::PlugInGUIKernel* guiKernel)
{
    delete guiKernel;
}
