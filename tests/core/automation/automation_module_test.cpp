// Linking the inputs of a real module the way a document does: by port name, value pointer and description.
#include "core/automation_handler.h"
#include "core/module.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class AmpDsp final : public nd4::Module<AmpDsp>
{
public:
    explicit AmpDsp(float rate) : nd4::Module<AmpDsp>(rate) {}

    nd4::InputVar inGain{this, "inGain", 5.0f};
    nd4::InputVar inMode{this, "inMode", 0.0f};
    nd4::InputVar inPan{this, "inPan", 0.0f};
    nd4::InputVar inCV{this, "inCV", 0.0f};
    nd4::OutputVar outLevel{this, "outLevel", 0.0f};

    void ProcessBlock(std::size_t) noexcept { outLevel.value = inGain.Read(); }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
};

class AmpModule final : public Voltarium::ModuleWrapper<AmpDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;

    void FillIO() override
    {
        AmpDsp& dsp = GetDSP();
        // A linear declaration turned square-law afterwards, as module files do.
        DeclareKnob("Gain", dsp.inGain, 0.0f, 20.0f).SetControlKind(Voltarium::kControlSquareLawKnob);
        DeclareSelector("Mode", dsp.inMode, {0.0f, 1.0f, 2.0f});
        DeclarePanKnob("Pan", dsp.inPan, -5.0f, 5.0f, 0.0f);
        DeclareCVInput("CV", dsp.inCV);
        DeclareCVOutput("Level", dsp.outLevel);
    }
};

struct Releaser
{
    void operator()(Voltarium::RC* object) const { object->Release(); }
};

void Link(Voltarium::AutomationHandler& handler, std::uint64_t index, Voltarium::Module& module, const char* port)
{
    handler.AddLink(index, module.GetCVInputValuePointer(port), module.GetVarInputDesc(port));
}

} // namespace

TEST(AutomationModuleLinks, HostValuesLandInTheModulesOwnValues)
{
    Voltarium::SynthState state(48000.0f);
    std::unique_ptr<AmpModule, Releaser> amp(Voltarium::CreateModuleObject<AmpModule>(state));
    Voltarium::AutomationHandler handler;
    Link(handler, 0, *amp, "inGain");
    Link(handler, 1, *amp, "inMode");
    Link(handler, 2, *amp, "inPan");
    Link(handler, 3, *amp, "inCV");

    // The value the port held at declaration reads back through the range: sqrt(5 / 20) = 0.5.
    EXPECT_EQ(handler.GetParameter(0), 0.5f);

    struct Case
    {
        std::uint64_t index;
        const char* port;
        float host;
        float value;
    };
    const Case cases[] = {
        {0, "inGain", 0.25f, 1.25f}, // 20 x 0.25^2
        {0, "inGain", 1.0f, 20.0f},  {1, "inMode", 0.5f, 1.0f}, {1, "inMode", 1.0f, 2.0f},
        {2, "inPan", 0.5f, 0.0f},    {2, "inPan", 0.0f, -5.0f}, {3, "inCV", 0.25f, 2.5f}, // no declared range: x 10
    };
    for (const Case& c : cases)
    {
        handler.SetParameter(c.index, c.host);
        EXPECT_EQ(amp->GetInputValue(c.port), c.value) << c.port << " at " << c.host;
        EXPECT_EQ(handler.GetParameter(c.index), c.host) << c.port << " at " << c.host;
        EXPECT_EQ(handler.GetParameterIndex(amp->GetCVInputValuePointer(c.port)), c.index);
    }

    // A value set on the module (a panel gesture, a loaded patch) is what the host reads.
    amp->SetInputValue("inMode", 2.0f);
    EXPECT_EQ(handler.GetParameter(1), 1.0f);
}
