#include "duredod4/duredod4.h"

#include <gtest/gtest.h>

namespace
{

class Minimal final : public nd4::Module<Minimal>
{
public:
    nd4::InputVar inLevel{this, "inLevel", 1.0f};

    explicit Minimal(float rate) : Module(rate) {}
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(ModuleBase, ConstructsWithRateAndResetPending)
{
    Minimal module(48000.0f);
    EXPECT_EQ(module.sampleRate, 48000.0f);
    EXPECT_TRUE(module.resetPending);
}

} // namespace
