#pragma once

struct lua_State;
class OrxMultiParameterController;

/** Gives the scripts of an instance the classes OrxMultiParameterController and LuaParameterListener (and the
    value formatters, orx::InitValueFormattersLua), once per state, then hands the scripts a copy of the kernel's
    controller through callbacks.initMultiParameterController, on every call. Errors are written to the standard
    error stream and never stop the instance's start-up.

    Script side, with parameter indexes counted from 1:

        function callbacks.initMultiParameterController(controller)
            controller:SetParameterInfo(1, { name = "Cutoff", min = 20, max = 20000, mid = 1000,
                                             formatter = "hertz" })
            controller:NotifyParameterInfoChanged()
            listener = controller:SetListener("cutoffChanged") -- calls callbacks.cutoffChanged(index, value)
        end */
void RegisterMultiParameterControllerLibrary(lua_State* L, const OrxMultiParameterController& controller);
