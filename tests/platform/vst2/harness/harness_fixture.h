#pragma once

// The test synth loaded once per test through the dlopen harness.

#include "platform/vst2/harness/vst2_plugin_harness.h"
#include "platform/vst2/test_synth/test_synth_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace kx4::vst2::testing
{

class TestSynthHarness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = std::make_unique<Vst2Library>(VOLTARIUM_VST2_TEST_SYNTH);
        ASSERT_TRUE(library->isLoaded()) << library->error();
        synth = std::make_unique<Vst2Instance>(library->entry());
        ASSERT_NE(synth->effect(), nullptr);
    }

    void TearDown() override
    {
        synth.reset();
        library.reset();
    }

    VstIntPtr probe(test::Probe what) const { return synth->dispatch(effVendorSpecific, test::kProbeRequest, what); }

    /** Polls a probe until it reaches at least `atLeast` or two seconds pass; answers the last value. */
    VstIntPtr waitForProbe(test::Probe what, VstIntPtr atLeast) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        VstIntPtr value = probe(what);
        while (value < atLeast && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            value = probe(what);
        }
        return value;
    }

    std::unique_ptr<Vst2Library> library;
    std::unique_ptr<Vst2Instance> synth;
};

} // namespace kx4::vst2::testing
