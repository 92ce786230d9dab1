#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base_services.h"
#include "fake_engine.h"
#include "lua_host/state/lua_calls.h"
#include "product_common/synth_controller/orx_synth_controller.h"
#include "product_common/synth_controller/synth_instance.h"

namespace synth_test
{

/** A controller bound to the fake engine and parameters, resumed at 48 kHz, with the given scripts loaded. */
class ControllerFixture : public ::testing::Test
{
protected:
    void Start(const std::string& scripts) { Start(scripts, parameters); }

    /** The same over the given parameter controller, which outlives the controller. */
    void Start(const std::string& scripts, OrxParameterControllerInterface& parameterController)
    {
        controller = std::make_unique<OrxSynthController>(std::string(), orx::HostText());
        {
            orx::ScopedMutexLock lock(controller->GetLuaLock());
            lua_State* L = controller->EnsureLuaState();
            ASSERT_TRUE(orx::RunLuaString(L, scripts));
            controller->initialize(&engine, &parameterController);
        }
        controller->samplingRateChanged(48000.0f);
    }

    /** One slice of `frames` frames with the given host events. */
    std::int64_t Slice(MidiEventList* midi, std::uint64_t frames = 64, bool realtime = true)
    {
        return controller->process(midi, nullptr, nullptr, buffers.channels, frames, realtime, 0, 2, nullptr);
    }

    /** A global number of the scripts, read under the Lua lock. */
    double LuaNumber(const char* name)
    {
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        lua_State* L = controller->GetInstance().LuaState();
        lua_getglobal(L, name);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    std::string LuaString(const char* name)
    {
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        lua_State* L = controller->GetInstance().LuaState();
        lua_getglobal(L, name);
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return value;
    }

    void TearDown() override { controller.reset(); }

    FakeEngine engine;
    FakeParameters parameters;
    Buffers buffers;
    std::unique_ptr<OrxSynthController> controller;
};

} // namespace synth_test
